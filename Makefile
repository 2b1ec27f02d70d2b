# The README's two commands: `make run` plays the bundled show, `make test` runs the suite.
# `make run` builds only what playing needs (the player, its modules and the
# show), not the test programs; `make build` and `make test` build everything.
# `make test-sanitize` runs the suite once more in an AddressSanitizer + UBSan build.
# `make web` builds the player for the browser (build-web/player/) with
# Emscripten; `make test` builds it too, for the browser tests in Chromium.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-sanitize
WEB_BUILD_DIR ?= build-web
# Debian's Emscripten finds its Node.js modules there whatever node runs it.
WEB_ENV = NODE_PATH=/usr/share/nodejs
JOBS ?= $(shell nproc)

.PHONY: all configure build run web test test-sanitize bootstrap bootstrap-web clean

all: build

bootstrap:
	bash scripts/bootstrap

bootstrap-web:
	bash scripts/bootstrap --web

configure: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target miraveld show
	bash scripts/run-show $(BUILD_DIR)/miraveld $(BUILD_DIR)/bundled-show

web: bootstrap-web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

test: build web
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every error stops the program that meets it, leaks included; leaks that
# system libraries keep until exit are suppressed (tests/sanitizer/lsan.supp
# says which and why). The build lists each test program's tests by running
# it, so it runs with the same settings. The fuzz runs are left out: the fuzz
# targets are sanitizer builds of their own, and `make test` runs them; so
# are the recordings' formats, whose time is the encoders'.
# intercept_tls_get_addr=0: GCC 12's leak check follows the dynamic TLS
# blocks it saw handed out, and with Debian 12's glibc it can take a stale
# slot of the thread's vector for one (seen as "Tracer caught signal 11" at
# the end of a recording, which opens the FFmpeg libraries); without it
# those blocks are no roots of the check, which can only report more.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0

test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRAVELD_SANITIZE=ON
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	cd $(SANITIZE_BUILD_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -E '^fuzz_|^RecordingFormats\.'

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(WEB_BUILD_DIR)
