# The two set-up commands of the README:
#   make run    installs, builds, installs the VST3 and LV2 plug-ins and starts the instrument
#   make test   installs, builds and passes the tests
BUILD_DIR ?= build
# The configuration from CMakePresets.json: release, ci (release with warnings as errors), debug or
# sanitizers (ASan and UBSan, in BUILD_DIR=build-sanitizers).
PRESET ?= release
# ccache keys on paths relative to the checkout, so a fresh clone reuses what an earlier build compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
JOBS ?= $(shell nproc)
VST3_BUNDLE = $(BUILD_DIR)/Tessaro_artefacts/Release/VST3/Tessaro.vst3
LV2_BUNDLE = $(BUILD_DIR)/Tessaro_artefacts/Release/LV2/Tessaro.lv2
STANDALONE = $(BUILD_DIR)/Tessaro_artefacts/Release/Standalone/Tessaro

.PHONY: deps configure build run test bench fuzz format-check clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) -B $(BUILD_DIR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	@mkdir -p $(HOME)/.vst3
	@rm -rf $(HOME)/.vst3/Tessaro.vst3 && cp -r $(VST3_BUNDLE) $(HOME)/.vst3/
	@echo "Installed $(HOME)/.vst3/Tessaro.vst3"
	@mkdir -p $(HOME)/.lv2
	@rm -rf $(HOME)/.lv2/Tessaro.lv2 && cp -r $(LV2_BUNDLE) $(HOME)/.lv2/
	@echo "Installed $(HOME)/.lv2/Tessaro.lv2"
	@bash scripts/run-instrument.sh "$(BUILD_DIR)"

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# Each fuzz target runs FUZZ_SECONDS (default 300) in a clang build of its own.
FUZZ_SECONDS ?= 300
fuzz: deps
	@bash fuzz/run.sh $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD_DIR)/bench/tessaro_bench_*; do "$$b"; done

# Every C++ file git tracks is formatted as .clang-format says.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	@rm -rf $(BUILD_DIR)
