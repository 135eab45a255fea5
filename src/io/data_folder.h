// Where the table files live on the host, and how the PC's drive-qualified
// paths map onto that folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace vord::platform {

// Maps a drive-qualified path of the original PC ("C:\ZARNO\5RESARY.DAT") onto
// the host: the last component becomes a file in `data_folder`. Only the
// plain file name is taken, so no path can leave the data folder.
std::filesystem::path MapDosPath(std::string_view dos_path,
                                 const std::filesystem::path& data_folder);

// The program's data folder: `ZARNO/` next to the running executable (build
// tree), or `../share/vord/ZARNO/` from it (installed tree). Found through
// /proc/self/exe, never through the current directory or the environment.
std::filesystem::path DataFolderForExecutable();

}  // namespace vord::platform
