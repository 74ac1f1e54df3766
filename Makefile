# Entry points: `make run` starts the client, `make test` runs every test, `make windows`
# builds the Windows program's package (build/dist/zelk-<version>-win64.zip).
BUILD ?= $(CURDIR)/build
export BUILD

.PHONY: setup test run bench windows native wine clean
setup:
	scripts/setup.sh

test:
	scripts/test.sh

bench:
	scripts/bench.sh

run:
	scripts/run.sh

windows:
	scripts/windows.sh

clean:
	rm -rf $(BUILD)
