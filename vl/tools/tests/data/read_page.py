"""Reads a web page as a browser does: read_page.py FILE

Finds the charset the page declares, decodes its bytes by it and parses them with Python's HTMLParser.
Prints one JSON object: the declared charset, the title, the content of each named meta tag, the alt
text of each picture, the href of each link, and the text of the body.
"""

import json
import re
import sys
from html.parser import HTMLParser

raw = open(sys.argv[1], "rb").read()


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charset = None
        self.title = ""
        self.meta = {}
        self.alts = []
        self.links = []
        self.body = ""
        self.where = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta":
            if "charset" in a:
                self.charset = a["charset"]
            content = a.get("content") or ""
            m = re.search(r"charset=([\w-]+)", content, re.I)
            if (a.get("http-equiv") or "").lower() == "content-type" and m:
                self.charset = m.group(1)
            if "name" in a:
                self.meta[a["name"].lower()] = a.get("content")
        elif tag == "img":
            self.alts.append(a.get("alt"))
        elif tag == "a":
            self.links.append(a.get("href"))
        if tag in ("title", "body"):
            self.where = tag

    def handle_endtag(self, tag):
        if tag == "title":
            self.where = None

    def handle_data(self, data):
        if self.where == "title":
            self.title += data
        elif self.where == "body":
            self.body += data


first = Reader()
first.feed(raw.decode("latin-1"))
charset = first.charset
reader = Reader()
reader.feed(raw.decode(charset or "latin-1"))
reader.close()
print(json.dumps({
    "charset": charset,
    "title": reader.title,
    "meta": reader.meta,
    "alts": reader.alts,
    "links": reader.links,
    "body": reader.body,
}))
