#!/usr/bin/env bash
# Kivbcd.dll exports exactly the six functions by their plain names and
# imports only what every Windows has (KERNEL32.dll, msvcrt.dll).
#
#   check_dll_tables.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2

exports=$("$objdump" -p "$dll" |
          sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
expected=$(printf '%s\n' Bcd_CheckData Bcd_CheckDataLength Bcd_CheckProtocol Bcd_GetBarcode \
                         Bcd_GetControlParam Bcd_GetProtocolLimit | sort)
echo "exports: ${exports//$'\n'/ }"
if [ "$exports" != "$expected" ]; then
    echo "error: $dll must export exactly: ${expected//$'\n'/ }" >&2
    exit 1
fi
imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
echo "imports: ${imports//$'\n'/ }"
if [ "$imports" != "$(printf '%s\n' kernel32.dll msvcrt.dll)" ]; then
    echo "error: $dll must need only KERNEL32.dll and msvcrt.dll" >&2
    exit 1
fi
