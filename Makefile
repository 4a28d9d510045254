# Two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
CTEST_ARGS ?= --output-on-failure

.PHONY: run test deps configure build bench test-sanitize

# The IDE alone: the tests and benchmarks are built by `make test` and `make bench`.
run: configure
	@cmake --build $(BUILD_DIR) --target solvanta
	$(BUILD_DIR)/bin/solvanta

test: build
	@status=0; \
	if [ -z "$$DISPLAY" ]; then \
	  (cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest $(CTEST_ARGS)) || status=$$?; \
	else \
	  (cd $(BUILD_DIR) && ctest $(CTEST_ARGS)) || status=$$?; \
	fi; \
	[ $$status -eq 0 ] || scripts/failed-tests $(BUILD_DIR); \
	exit $$status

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

# The suites of `make test` built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, in a build folder of their own. Uncached and
# heavy: SANITIZE_JOBS compile jobs. The GUI tests run in shards, each under
# its own Xvfb; SANITIZE_PARALLEL test binaries run at once.
SANITIZE_DIR ?= build-sanitize
SANITIZE_JOBS ?= 3
SANITIZE_PARALLEL ?= 4
test-sanitize: deps
	@[ -f $(SANITIZE_DIR)/build.ninja ] || cmake -S . -B $(SANITIZE_DIR) -G Ninja -DSOLVANTA_SANITIZE=address,undefined
	@cmake --build $(SANITIZE_DIR) -j $(SANITIZE_JOBS)
	@status=0; \
	if [ -z "$$DISPLAY" ]; then \
	  (cd $(SANITIZE_DIR) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --parallel $(SANITIZE_PARALLEL) $(CTEST_ARGS)) || status=$$?; \
	else \
	  (cd $(SANITIZE_DIR) && ctest --parallel $(SANITIZE_PARALLEL) $(CTEST_ARGS)) || status=$$?; \
	fi; \
	[ $$status -eq 0 ] || scripts/failed-tests $(SANITIZE_DIR); \
	exit $$status
