// Start-up's call point for the texture table, which the texture manager
// owns: the table must exist, empty, before the script is compiled.
#pragma once

void CreateTextureTable();
