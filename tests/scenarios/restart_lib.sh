# Shared start of the restart scenarios: `source` it with BRASTION and WORKDIR as $1 and $2.
# It sets $brastion, $work and a fresh $data folder, and fail(), which counts failures.
set -u
brastion="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
data="$work/data"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
