# The README's two commands: `make run` plays the bundled show, `make test` runs the suite.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all build run test bootstrap clean

all: build

bootstrap:
	bash scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	bash scripts/run-show $(BUILD_DIR)/miraveld $(BUILD_DIR)/bundled-show

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
