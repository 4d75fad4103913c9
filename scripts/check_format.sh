#!/usr/bin/env bash
# Every C++ file of src/, tests/, fuzz/ and bench/ under version control must be as the repository's
# .clang-format lays it out; the files that differ are named, with the lines. To mend: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/*' 'tests/*' 'fuzz/*' 'bench/*' | grep -E '\.(cpp|cc|cxx|h|hpp)$')
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format lays them out"
