# Where Wine's commands are and where the Windows program's prefix lives; sourced by the scripts
# that run or stop Wine.
# The scripts that source this file use its variables and pass its functions their arguments.
# shellcheck disable=SC2034,SC2120
wine_prefix=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wine
# Debian's wine64 keeps its commands in /usr/lib/wine; a command of the same name on PATH comes first.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
