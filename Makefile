# Top-level entry points. `make play` and `make test` do all set-up on a fresh Debian machine.
BUILD      ?= build
TESTBUILD  ?= build-test
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure build play test bench clean

all: build

deps:
	@./tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Window when there is a display, a headless demo otherwise. Builds only the game itself.
play: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target papershards
	@./tools/play.sh $(BUILD)/papershards

$(TESTBUILD)/CMakeCache.txt:
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DPAPER_SANITIZE=ON $(CMAKE_ARGS)

test: deps $(TESTBUILD)/CMakeCache.txt
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target papershards_bench
	$(BUILD)/papershards_bench

clean:
	rm -rf $(BUILD) $(TESTBUILD)
