// The named lightmap record, field by field in file order.
#include "scene/lightmap_writer.h"

bool WriteNamedLightMapRecord(ByteWriter& out, const NamedLightMapRecord& record)
{
    if (record.imageName.size() > kMaxLightMapImageName) return false;
    out.Write(record.object);
    out.Write(record.face);
    out.Write(record.colour.x);
    out.Write(record.colour.y);
    out.Write(record.colour.z);
    const bool hasLightMap = !record.imageName.empty();
    out.Write<std::uint8_t>(hasLightMap ? 1 : 0);
    if (!hasLightMap) return true;
    out.Write(static_cast<std::uint8_t>(record.imageName.size() - 1));  // the name has n + 1 bytes
    out.WriteText(record.imageName);
    for (const auto& corner : record.uv) {
        out.Write(corner[0]);
        out.Write(corner[1]);
    }
    return true;
}
