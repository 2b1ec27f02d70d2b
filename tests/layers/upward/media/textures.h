// A media header that reaches up into the runtime: the layering check must refuse it.
#pragma once

#include "runtime/player.h"
