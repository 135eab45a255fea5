// Standard-value tables written for a test into a temporary folder of their
// own, removed again when the fixture goes. The bytes are the table format's
// own (values/table_format.h).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "values/standard_value_table.h"
#include "values/table_format.h"

namespace vord::values::testing {

class TableFolder {
 public:
  TableFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "vord-tables-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) {
      path_ = name;
    }
  }
  ~TableFolder() {
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
  }
  TableFolder(const TableFolder&) = delete;
  TableFolder& operator=(const TableFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path PathOf(TableId id) const {
    return path_ / std::string(FileNameOf(id));
  }

  // Writes table `id` holding exactly `bytes`.
  std::filesystem::path WriteBytes(TableId id, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path file = PathOf(id);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  // Writes table `id` holding `values` in its own record length.
  std::filesystem::path Write(TableId id, const std::vector<double>& values,
                              std::uint8_t filler = 0) const {
    return WriteBytes(id, EncodeTable(values, FormatOf(id).record_length_bytes, filler));
  }
  // Writes all four tables: the three resistor tables and the capacitor table.
  void WriteAll(const std::vector<double>& resistors1, const std::vector<double>& resistors5,
                const std::vector<double>& resistors10,
                const std::vector<double>& capacitors) const {
    Write(TableId::kResistors1, resistors1);
    Write(TableId::kResistors5, resistors5);
    Write(TableId::kResistors10, resistors10);
    Write(TableId::kCapacitors, capacitors);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vord::values::testing
