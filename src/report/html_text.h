// Texts made safe to stand in an HTML page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vord::report {

// `text` (UTF-8) with &, <, >, " and ' written as character references, for
// element content and quoted attribute values alike.
std::string EscapeHtml(std::string_view text);

// EscapeHtml's text with each figure and its unit ("31.4 %", "0.0787 V",
// "60 Hz") held together in <span class="figure">, which the page keeps on
// one line.
std::string EscapeHtmlKeepingFigures(std::string_view text);

// A table cell <td> holding `text`, with the class `css_class` when given.
std::string TableCell(std::string_view text, std::string_view css_class = {});

// JSON text to stand inside <script type="application/json">: every "</"
// written "<\/", which reads back as the same JSON.
std::string ScriptSafeJson(std::string_view json);

// `bytes` in base64 (RFC 4648, with padding), for data: addresses.
std::string Base64(std::span<const std::uint8_t> bytes);
std::string Base64(std::string_view text);

}  // namespace vord::report
