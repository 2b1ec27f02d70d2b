// A published site played in headless Chromium: the site is served from a
// loopback server of the tests' own, which also takes what the page sends
// back (its frames, its standard error, its end), and the browser is
// Debian's Chromium with WebGL 2 on SwiftShader.
#pragma once

#include "support/run_binary.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct PageFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
};

struct PageRun {
    bool ended = false;       // the page said it was done (or failed) in time
    std::string title;        // the title the page ended with: "done", "failed: ..."
    std::string messages;     // what the page showed of the player's standard error
    double firstFrameMs = -1; // when the first frame was drawn, from the page's start
    double runMs = -1;        // how long the player ran, from its start to its end
    std::map<std::string, std::string> posts;  // other uploads by name ("audio", ...)
    std::map<int, PageFrame> frames;            // by frame number
    std::string browserLog;   // Chromium's own output, for failure messages
};

// The web player's folder (make web), or a failure naming what is missing.
std::filesystem::path WebPlayerDir();

// `miraveld publish SHOW -o SITE` with the web player of this build and the
// extra `options`.
RunResult Publish(const std::string& show, const std::filesystem::path& site, const std::string& options = "");

// Opens `site`'s index.html with `query` (without the '?') in headless
// Chromium, with extra browser `flags`, and waits up to `seconds` for the
// page to post its end ("upload/done").
PageRun OpenPage(const std::filesystem::path& site, const std::string& query, int seconds = 240,
                 const std::vector<std::string>& flags = {});
