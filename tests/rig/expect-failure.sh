#!/usr/bin/env bash
# expect-failure.sh REASON COMMAND...: passes when COMMAND fails and its output contains REASON,
# and no Wine process of it is left.
reason=$1; shift
# Every process of the run inherits this mark, Wine's included; none may outlive the run.
export QX_RIG_RUN="expect-$$-$RANDOM"
output=$("$@" 2>&1)
status=$?
left=()
for environ in $(env -u QX_RIG_RUN grep -lzxF "QX_RIG_RUN=$QX_RIG_RUN" /proc/[0-9]*/environ 2>/dev/null); do
  pid=${environ#/proc/}
  left+=("${pid%/environ}")
done
if [[ ${#left[@]} -gt 0 ]]; then
  echo "processes were left behind:"; ps -o pid,args -p "${left[@]}"; exit 1
fi
if [[ $status == 0 ]]; then
  echo "expected a failure, but it passed:"; echo "$output"; exit 1
fi
if ! grep -qF -- "$reason" <<<"$output"; then
  echo "failed (status $status), but without \"$reason\":"; echo "$output"; exit 1
fi
echo "failed as expected (status $status): $reason"
