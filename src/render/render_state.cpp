/*
 * Records scenes by pointer, so each warning is logged only once per scene.
 */
#include "render/render_state.h"

#include <algorithm>

bool FirstNote(std::vector<const Scene*>& noted, const Scene& scene)
{
    if (std::find(noted.begin(), noted.end(), &scene) != noted.end()) return false;
    noted.push_back(&scene);
    return true;
}
