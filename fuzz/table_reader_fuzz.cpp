// Any bytes as the four standard-value tables: the check and the search must
// neither crash nor scan without end, the search must read no record beyond
// the file, and a preloaded shelf must give exactly what the disk gives.
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "values/nearest_standard_value.h"
#include "values/standard_value_table.h"
#include "values/table_check.h"
#include "values/table_format.h"

namespace {

using vord::values::TableId;

// Owns one uniquely named directory from construction to destruction, when it is deleted with
// everything in it. Copying is disabled because a second owner would delete the same directory.
class FuzzFolder {
 public:
  FuzzFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "vord-fuzz-XXXXXX").string();
    // mkdtemp writes the generated name over the six X's in place, so it needs a mutable buffer,
    // and the path is kept only once that has succeeded.
    if (mkdtemp(name.data()) == nullptr) {
      std::abort();
    }
    path_ = name;
  }
  ~FuzzFolder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const FuzzFolder& Folder() {
  static const FuzzFolder folder;
  return folder;
}

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The targets: fixed ones across the resistor and capacitor ranges, the odd
// ones, and one taken from the input itself.
std::vector<float> TargetsFor(const std::uint8_t* data, std::size_t size) {
  std::vector<float> targets = {0.0F, 1e-12F, 4.7e-6F, 0.5F,          1.0F,     110.0F,
                                1e4F, 1e7F,   -1.0F,   std::nanf(""), INFINITY, 3.4e38F};
  if (size >= 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    targets.push_back(std::bit_cast<float>(bits));
  }
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = Folder().path();
  // Every table gets the same bytes, each read with its own record length. The stream closes at
  // the end of each pass, so the files are complete before a shelf opens them.
  for (const vord::values::TableFormat& format : vord::values::kTableFormats) {
    std::ofstream out(folder / std::string(vord::values::FileNameOf(format.id)),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  vord::values::TableShelf disk(folder);
  const bool all_fit = vord::values::CheckTables(disk).ok();
  vord::values::TableShelf memory(folder);
  Require(memory.Preload().ok());

  const std::vector<float> targets = TargetsFor(data, size);
  for (const vord::values::TableFormat& format : vord::values::kTableFormats) {
    const bool fit = vord::values::CheckTable(format.id, disk.HostPath(format.id)).ok();
    // The check of the whole shelf may pass only if each table also passes alone.
    Require(fit || !all_fit);
    // Counts the records whose value lies wholly inside the file; the last may be cut short after
    // it. With 4-byte values and 10-byte records, 25 bytes give 21 / 10 + 1 = 3. The size test
    // keeps the unsigned subtraction from wrapping.
    const std::uint64_t records =
        size < vord::values::kValueBytes
            ? 0
            : (size - vord::values::kValueBytes) / format.record_length_bytes + 1;
    vord::values::StandardValueTable from_disk(disk, format.id);
    vord::values::StandardValueTable from_memory(memory, format.id);
    Require(from_disk.is_open() && from_memory.is_open());
    for (const float target : targets) {
      // The counter accumulates over the shelf's life, so only the difference belongs to this
      // search.
      const std::uint64_t reads_before = disk.counters().reads;
      const float found = vord::values::NearestStandardValue(from_disk, target);
      Require(disk.counters().reads - reads_before <= records + 2);
      const float again = vord::values::NearestStandardValue(from_memory, target);
      // Compared as bits, because NaN never equals itself and 0 equals -0 as floats.
      Require(std::bit_cast<std::uint32_t>(found) == std::bit_cast<std::uint32_t>(again));
      // A table that passes its check must yield a usable value for every target, even NaN,
      // infinity or a negative one.
      if (fit) {
        Require(std::isfinite(found) && found > 0);
      }
    }
  }
  return 0;
}
