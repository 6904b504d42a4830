"""Parses one received message with Python's email package and prints what the mail tests
check, as JSON: the headers, the tree of parts with their decoded bodies, the longest raw
line and the parser's defects.

python3 mailcheck.py FILE.eml
"""
import base64
import email
import email.policy
import json
import sys


def describe(part):
    entry = {
        "content_type": part.get_content_type(),
        "params": {k: v for k, v in part.get_params() or []} if part.get_params() else {},
        "cte": part.get("Content-Transfer-Encoding"),
        "content_id": part.get("Content-ID"),
        "disposition": part.get_content_disposition(),
        "filename": part.get_filename(),
        "defects": [type(d).__name__ for d in part.defects],
    }
    if part.is_multipart():
        entry["boundary"] = part.get_boundary()
        entry["parts"] = [describe(p) for p in part.get_payload()]
    else:
        data = part.get_payload(decode=True) or b""
        entry["payload_base64"] = base64.b64encode(data).decode("ascii")
        if part.get_content_maintype() == "text":
            entry["text"] = data.decode(part.get_content_charset() or "ascii")
    return entry


def main():
    with open(sys.argv[1], "rb") as handle:
        raw = handle.read()
    message = email.message_from_bytes(raw, policy=email.policy.compat32)
    lines = raw.split(b"\r\n")
    result = {
        "headers": [[k, v] for k, v in message.items()],
        "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
        "longest_line": max(len(line) for line in lines),
        "root": describe(message),
        "raw_lines": [line.decode("latin-1") for line in lines],
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
