// The browser platform's table (platform.h), on Emscripten's HTML5 API: a
// canvas with a WebGL 2 context drawn through the GL layer's es backend, the
// page's keyboard events, performance.now() for the clock and Web Audio for
// the music. The page (web/) holds the canvas and shows what the player
// prints on standard error; the player's frame step runs once per animation
// frame (player/web_main.cpp).
#pragma once

#include "platform/platform.h"

const Platform& WebPlatform();

// True while events wait in the queue: a paused player holding its picture
// needs a step only then.
bool WebEventsWaiting();

// Queues a press and release of the key `virtualKey` (the page's buttons
// and taps use the player's keys).
void WebPressKey(int virtualKey);
