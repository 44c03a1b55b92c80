# Thin wrapper over CMake and Ninja.
BUILD ?= build

.PHONY: run test build clean

build:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) >/dev/null

run: build
	@./$(BUILD)/veldrim

test:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)
	ctest --test-dir $(BUILD) --output-on-failure

clean:
	rm -rf $(BUILD)
