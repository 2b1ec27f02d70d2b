// The texture manager is not built yet: there is no table to create.
#include "runtime/texture_table_start.h"

void CreateTextureTable() {}
