#!/bin/sh
# Makes the encrypted 7z fixtures (libarchive's writer cannot encrypt). Needs Debian's 7zip (7zz).
#   encrypted.7z          file data encrypted, names readable
#   encrypted-headers.7z  names encrypted as well
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'not really language data\n' > "$work/xyz.traineddata"
rm -f "$here/encrypted.7z" "$here/encrypted-headers.7z"
(cd "$work" && 7zz a -bd -psecret -mhe=off "$here/encrypted.7z" xyz.traineddata >/dev/null)
(cd "$work" && 7zz a -bd -psecret -mhe=on "$here/encrypted-headers.7z" xyz.traineddata >/dev/null)
