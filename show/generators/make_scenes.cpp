// make_show_scenes OUT_DIR: writes the bundled show's three scenes
// (hall.3ds, stage.3ds, temple.3ds) and their list files into OUT_DIR,
// through the engine's 3DS writer. The output is the same on every run;
// nothing is printed but errors.
#include "scene_assembly.h"
#include "show_scenes.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_show_scenes OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (const ShowScene& show : {HallScene(), StageScene(), TempleScene()}) {
        if (!WriteOutputFile(dir / show.fileName, WriteSceneFile(show.file))) return 1;
        for (const ListFile& list : show.lists)
            if (!WriteOutputFile(dir / list.fileName, ListFileBytes(list.objects))) return 1;
    }
    return 0;
}
