// Turns the readable standard-value lists in data/ into the four binary table
// files the program reads, in the table format's own names, record lengths
// and encoding (values/table_format.h).
//
// usage: vord_mktables <list folder> <table folder>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "values/table_format.h"

namespace {

using vord::values::TableId;

// The readable list in data/ that table `id` is made from.
constexpr std::string_view ListNameOf(TableId id) {
  switch (id) {
    case TableId::kCapacitors:
      return "capacitors.txt";
    case TableId::kResistors1:
      return "resistors-1.txt";
    case TableId::kResistors5:
      return "resistors-5.txt";
    case TableId::kResistors10:
      return "resistors-10.txt";
  }
  return "";
}

// Reads one value a line; blank lines and lines starting with # are skipped.
bool ReadList(const std::filesystem::path& path, std::vector<double>* values) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "vord_mktables: cannot read " << path << "\n";
    return false;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    if (errno != 0 || end == line.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0 ||
        (!values->empty() && value < values->back())) {
      std::cerr << path.string() << ":" << line_number << ": not a positive ascending value\n";
      return false;
    }
    values->push_back(value);
  }
  return true;
}

bool WriteTable(const std::filesystem::path& path, const std::vector<double>& values,
                std::size_t record_length_bytes) {
  const std::vector<std::uint8_t> bytes = vord::values::EncodeTable(values, record_length_bytes);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vord_mktables <list folder> <table folder>\n";
    return 2;
  }
  const std::filesystem::path lists = argv[1];
  const std::filesystem::path tables = argv[2];
  std::error_code error;
  std::filesystem::create_directories(tables, error);
  for (const vord::values::TableFormat& format : vord::values::kTableFormats) {
    const std::filesystem::path list = lists / std::string(ListNameOf(format.id));
    const std::filesystem::path table = tables / std::string(vord::values::FileNameOf(format.id));
    std::vector<double> values;
    if (!ReadList(list, &values)) return 1;
    if (!WriteTable(table, values, format.record_length_bytes)) {
      std::cerr << "vord_mktables: cannot write " << table << "\n";
      return 1;
    }
  }
  return 0;
}
