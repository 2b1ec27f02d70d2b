// Archive look-up. The RAR 2.0 reader is not built yet: every look-up fails.
#include "datalib/archive.h"

int RarExtractFile(std::string_view, std::string_view, std::string_view, std::vector<std::uint8_t>& data)
{
    data.clear();
    return 0;
}
