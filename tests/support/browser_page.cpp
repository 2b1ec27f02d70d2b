/*
 * Drives the web player in a headless browser and gathers what its page posts back. OpenPage runs
 * an HTTP server on its own thread that serves the site's files and hands POSTs under /upload/ to
 * TakeUpload, which fills one shared PageRun under a mutex. It then forks the browser, waits until
 * the page posts "done" or the seconds run out, kills the browser, stops the server and returns
 * the run with the browser's log. Publish builds the site from a show with the player that
 * WebPlayerDir checks for.
 */
#include "support/browser_page.h"

#include "support/temp_dir.h"
#include "tools/http_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// What the page posts: "upload/frame-00012/640x480" (RGB rows), "upload/log"
// (lines of standard error), "upload/done" (its title and messages), and
// anything else under its name.
struct Uploads {
    std::mutex mutex;
    std::condition_variable doneSignal;
    PageRun run;
};

// A frame is kept only if the body holds exactly width*height*3 bytes: "frame-00012/640x480" needs
// 921600, and any other size gets a 400. A later post with the same number replaces the earlier
// frame.
HttpResponse TakeUpload(Uploads& uploads, const HttpRequest& request)
{
    const std::string name = request.path.substr(std::string("/upload/").size());
    // The serving thread writes here while OpenPage waits on the same mutex and later moves the
    // run out.
    std::lock_guard lock(uploads.mutex);
    PageRun& run = uploads.run;
    int number = 0, width = 0, height = 0;
    if (std::sscanf(name.c_str(), "frame-%d/%dx%d", &number, &width, &height) == 3) {
        if (request.body.size() != static_cast<std::size_t>(width) * height * 3) return {400, "text/plain", "size"};
        PageFrame& frame = run.frames[number];
        frame.width = width;
        frame.height = height;
        frame.rgb.assign(request.body.begin(), request.body.end());
    } else if (name == "done") {
        // With exceptions off, bad JSON yields a value that is not an object, so the fields keep
        // their defaults. The run is still marked ended, so the wait returns either way.
        const auto done = nlohmann::json::parse(request.body, nullptr, false);
        if (done.is_object()) {
            run.title = done.value("title", "");
            run.messages = done.value("messages", "");
            run.firstFrameMs = done.value("firstFrameMs", -1.0);
            run.runMs = done.value("runMs", -1.0);
        }
        run.ended = true;
        uploads.doneSignal.notify_all();
    } else if (name != "log") {
        run.posts[name] += request.body;
    }
    return {200, "text/plain", ""};
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

fs::path WebPlayerDir()
{
    const fs::path dir = fs::path(MIRAVELD_SOURCE_DIR) / "build-web" / "player";
    for (const char* file : {"index.html", "page.js", "miraveld.js", "miraveld.wasm"})
        EXPECT_TRUE(fs::exists(dir / file)) << (dir / file) << " is missing: make web builds it";
    return dir;
}

RunResult Publish(const std::string& show, const fs::path& site, const std::string& options)
{
    return RunCommand("MIRAVELD_WEB_PLAYER='" + WebPlayerDir().string() + "' '" + MIRAVELD_BINARY + "' publish '" +
                      show + "' -o '" + site.string() + "' " + options);
}

PageRun OpenPage(const fs::path& site, const std::string& query, int seconds, const std::vector<std::string>& flags)
{
    EXPECT_TRUE(fs::exists(kChromium)) << kChromium << " is missing: scripts/bootstrap --web installs it";
    HttpServer server;
    std::string error;
    // If the server cannot open, the test fails and an empty run comes back without starting the
    // browser.
    if (!OpenHttpServer(0, server, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    Uploads uploads;
    const HttpHandler files = StaticFilesHandler(site);
    // The handler holds uploads and files by reference, which is sound only because the serving
    // thread is joined before they go out of scope.
    const HttpHandler handler = [&](const HttpRequest& request) {
        if (request.method == "POST" && request.path.starts_with("/upload/")) return TakeUpload(uploads, request);
        return files(request);
    };
    std::atomic<bool> stop = false;
    std::thread serving([&] { ServeHttp(server, handler, stop); });

    TempDir profile;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/index.html?" + query;
    std::vector<std::string> args = {kChromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                                     "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--mute-audio",
                                     "--window-size=1280,1024", "--user-data-dir=" + profile.Path().string()};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back(url);
    const fs::path log = profile.Path() / "chromium.log";
    // Nothing buffered may be written twice, by the child too.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t browser = fork();
    if (browser == 0) {
        // Its own process group lets the kill below reach the browser and all of its children.
        setpgid(0, 0);
        std::freopen(log.c_str(), "w", stdout);
        // Standard output truncates the log and standard error appends to it, so both streams end
        // up in one file.
        std::freopen(log.c_str(), "a", stderr);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(kChromium, argv.data());
        // Reached only when execv fails; _exit skips the copied parent's exit handlers.
        _exit(127);
    }
    {
        std::unique_lock lock(uploads.mutex);
        // A timeout is not reported here: the run comes back with ended still false.
        uploads.doneSignal.wait_for(lock, std::chrono::seconds(seconds), [&] { return uploads.run.ended; });
    }
    // The browser and every process it started.
    kill(-browser, SIGKILL);
    waitpid(browser, nullptr, 0);
    // The server is stopped only after the browser is dead, so the page can keep posting until
    // then.
    stop = true;
    serving.join();
    std::lock_guard lock(uploads.mutex);
    PageRun run = std::move(uploads.run);
    run.browserLog = ReadText(log);
    return run;
}
