#!/bin/sh
# Runs one test or benchmark program in the folders CTest gives it: the test's ENVIRONMENT
# (clinova_test_environment in tests/CMakeLists.txt) names a HOME and XDG folders of its own under
# the build folder, one set per test, so that tests running at once never share a HOME and no
# test ever reaches the settings of the user who runs the suite. They are made empty here before
# every run; the harness then isolates the process once more at its start.
case "${HOME:-}" in
  */test-home/?*) ;;
  *)
    echo "runtest.sh: HOME (${HOME:-}) is not a test folder under the build folder" >&2
    exit 1
    ;;
esac
rm -rf "$HOME"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_DOCUMENTS_DIR" || exit 1
chmod 700 "$HOME" "$XDG_RUNTIME_DIR" || exit 1
exec "$@"
