// The browser build draws no text: only the preview's HUD does, and a
// published show has none. The font is never built (there is no font
// module to build it with), and gRun.font stays empty.
#include "player/font.h"

void BuildFont() {}
void KillFont() {}
