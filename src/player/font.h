// The show's bitmap font: 96 display lists, one per character code 32 to
// 127, starting at gRun.font.base. Bold, monospaced, 24 pixels high.
#pragma once

// Generates the 96 lists and fills them with the glyphs of the font that
// fontconfig gives for bold "Courier New" (Liberation Mono Bold, its metric
// twin, where installed), rendered by the font module (font_module.h).
// Needs a current GL context. Without a usable font the lists stay empty (a
// log line says so; without the module, a line on standard error too):
// nothing in the show draws text.
void BuildFont();

// Deletes the 96 lists (nothing when none were built).
void KillFont();
