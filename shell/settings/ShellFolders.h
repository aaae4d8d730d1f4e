#pragma once
// The per-user folder that holds everything the program writes (Profiles/,
// Pictures/): $TESSALY_HOME when set, else $XDG_CONFIG_HOME/tessaly
// (~/.config/tessaly). Read-only program data lives beside the executable
// instead (CMeetingApp::GetAppPath).

#include <QString>

// Without a trailing "/".
QString UserDataFolder();
QString ProfilesFolder(); // UserDataFolder() + "/Profiles"
QString PicturesFolder(); // UserDataFolder() + "/Pictures"

// Creates the per-user folder with Profiles/ and Pictures/ (user-only access).
// False when one of them cannot be made; the program goes on without saved
// settings then.
bool CreateSettingsFolders();
