// Turns the readable standard-value lists in data/ into the four binary table
// files the program reads: each record an IEEE 754 binary64 value,
// little-endian, followed in the capacitor table by 4 zero bytes.
//
// usage: vord_mktables <list folder> <table folder>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct TableSource {
  const char* list_name;
  const char* table_name;
  std::size_t record_length_bytes;
};

constexpr TableSource kSources[] = {
    {"capacitors.txt", "CAPTRARY.DAT", 12},
    {"resistors-1.txt", "1RESARY.DAT", 8},
    {"resistors-5.txt", "5RESARY.DAT", 8},
    {"resistors-10.txt", "10RESARY.DAT", 8},
};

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
  std::vector<unsigned char> bytes;
  bytes.reserve(values.size() * record_length_bytes);
  for (const double value : values) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    bytes.resize(bytes.size() + (record_length_bytes - 8), 0);
  }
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
  for (const TableSource& source : kSources) {
    std::vector<double> values;
    if (!ReadList(lists / source.list_name, &values)) return 1;
    if (!WriteTable(tables / source.table_name, values, source.record_length_bytes)) {
      std::cerr << "vord_mktables: cannot write " << (tables / source.table_name) << "\n";
      return 1;
    }
  }
  return 0;
}
