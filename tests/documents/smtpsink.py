"""Handler for aiosmtpd used by the document mail tests.

python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtpsink.Sink DIR [MODE]

Every accepted message is written to DIR as NNN.eml (the DATA bytes as received, dots
unstuffed) with NNN.json beside it (envelope sender and recipients). MODE "rcpt550" refuses
every recipient with 550, "data550" refuses every message after DATA with 550.
"""
import json
import os


class Sink:
    def __init__(self, folder, mode=""):
        self.folder = folder
        self.mode = mode
        self.count = 0
        os.makedirs(folder, exist_ok=True)

    @classmethod
    def from_cli(cls, parser, *args):
        if not args:
            parser.error("smtpsink.Sink needs the folder for the messages")
        return cls(*args)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "rcpt550":
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "data550":
            return "550 5.7.1 Message refused"
        self.count += 1
        base = os.path.join(self.folder, "%03d" % self.count)
        with open(base + ".json.part", "w", encoding="utf-8") as meta:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "helo": session.host_name}, meta)
        with open(base + ".eml.part", "wb") as data:
            data.write(envelope.original_content or envelope.content)
        os.replace(base + ".json.part", base + ".json")
        os.replace(base + ".eml.part", base + ".eml")
        return "250 Message accepted for delivery"
