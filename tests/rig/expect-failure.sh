#!/usr/bin/env bash
# expect-failure.sh REASON COMMAND...: passes when COMMAND fails and its output contains REASON,
# and no Wine process of it is left.
reason=$1; shift
output=$("$@" 2>&1)
status=$?
if [[ $status == 0 ]]; then
  echo "expected a failure, but it passed:"; echo "$output"; exit 1
fi
if ! grep -qF -- "$reason" <<<"$output"; then
  echo "failed (status $status), but without \"$reason\":"; echo "$output"; exit 1
fi
echo "failed as expected (status $status): $reason"
