#pragma once

#include <string>
#include <vector>

// The OpenGL ES 3.0 entry points the es backend is allowed, by name.
std::vector<std::string> Es30NamesTheLayerResolves();
