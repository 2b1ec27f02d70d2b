// Drawing over the show's frame from outside the show: the preview's HUD
// and the picture it holds while paused. The show's calls set GL state and
// leave it for the next frame's calls, so everything here puts back every
// piece of state it changes, and reads and draws the buffer the show draws
// into (the back buffer of a window; the only buffer of the offscreen
// driver's surface, where a swap does nothing).
#pragma once

// Saves every attribute, the projection and modelview matrices and the
// active texture unit, then sets a plain drawing state for a window of
// width x height: no texturing, lighting, tests, blending, culling or
// scissor, all colour channels written, a projection of one unit per pixel
// with y = 0 at the bottom, texture unit 0 active. Needs a current context
// with the multitexture entry points (gl::HasMultitexture) or none but
// unit 0. EndOverlayDrawing puts it all back.
void BeginOverlayDrawing(int width, int height);
void EndOverlayDrawing();

// A copy of a whole frame as the show drew it, kept in a texture of its own
// (a texture name the show's own never take, since GL hands out each once).
struct FramePicture {
    unsigned int texture = 0;  // 0 until the first copy
    int width = 0, height = 0;
};

// Copies the width x height frame just drawn into `picture`. Needs a current
// context; the picture belongs to it (forget it with the context).
void KeepFramePicture(FramePicture& picture, int width, int height);

// Draws `picture` over the whole width x height window, pixel for pixel.
// False (nothing drawn) when it holds no frame of that size.
bool DrawFramePicture(const FramePicture& picture, int width, int height);

// Deletes the picture's texture (the context must be current) and empties it.
void DeleteFramePicture(FramePicture& picture);

// Clears the `rows` top rows of a width x height window to black.
void ClearTopRows(int rows, int width, int height);
