# Two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
CTEST_ARGS ?= --output-on-failure

.PHONY: run test deps configure build bench

# The IDE alone: the tests and benchmarks are built by `make test` and `make bench`.
run: configure
	@cmake --build $(BUILD_DIR) --target solvanta
	$(BUILD_DIR)/bin/solvanta

test: build
	@if [ -z "$$DISPLAY" ]; then \
	  cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest $(CTEST_ARGS); \
	else \
	  cd $(BUILD_DIR) && ctest $(CTEST_ARGS); \
	fi

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	@cmake --build $(BUILD_DIR)

# Benchmarks: not part of the tests.
bench: build
	@run=""; [ -n "$$DISPLAY" ] || run="xvfb-run -a -s \"-screen 0 1600x1200x24\""; \
	for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && eval $$run '"$$b"'; done; true
