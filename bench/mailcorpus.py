"""Mail of a user's shape for the mail client's benchmarks: bodies of ordinary words drawn with the
frequencies of real text (a Zipf draw over Debian's word list, the commonest English words first), some
with an HTML part or an attachment, some junk; senders partly from the user's address book.

    import mailcorpus
    corpus = mailcorpus.Corpus(seed=1)
    text = corpus.message(i, size=10240)          # one message, CR LF line ends
    corpus.write_training(folder, good, junk)     # folder/good/N.eml, folder/junk/N.eml, folder/people.txt
"""
import base64
import bisect
import itertools
import os
import random

WORD_LIST = "/usr/share/dict/words"  # Debian's wbritish (or another list of one word a line)

# The commonest words of English in order of frequency: they take the first ranks of the draw.
COMMON = ("the of and to a in is you that it he was for on are as with his they I at be this have from or one had "
          "by word but not what all were we when your can said there use an each which she do how their if will up "
          "other about out many then them these so some her would make like him into time has look two more write go "
          "see number no way could people my than first water been call who its now find long down day did get come "
          "made may part over new sound take only little work know place year live me back give most very after "
          "thing our just name good sentence man think say great where help through much before line right too mean "
          "old any same tell boy follow came want show also around form three small set put end does another well "
          "large must big even such because turn here why ask went men read need land different home us move try "
          "kind hand picture again change off play spell air away animal house point page letter mother answer "
          "found study still learn should world high every near add food between own below country plant last "
          "school father keep tree never start city earth eye light thought head under story saw left don't few "
          "while along might close something seem next hard open example begin life always those both paper "
          "together got group often run important until children side feet car mile night walk white sea began "
          "grow took river four carry state once book hear stop without second later miss idea enough eat face "
          "watch far really almost let above girl sometimes mountain cut young talk soon list song being leave "
          "family it's").split()

JUNK = ("free offer winner prize cash money credit loan mortgage pills pharmacy discount cheap guaranteed "
        "exclusive limited urgent click unsubscribe casino bonus investment profit income earn dollars luxury "
        "replica watches diet weight congratulations selected claim verify account password bank transfer "
        "inheritance lottery jackpot risk trial order now today act hurry").split()

FIRST = ("James Mary John Patricia Robert Jennifer Michael Linda William Elizabeth David Barbara Richard Susan Joseph "
         "Jessica Thomas Sarah Charles Karen Christopher Nancy Daniel Lisa Matthew Betty Anthony Margaret Mark Sandra "
         "Donald Ashley Steven Kimberly Paul Emily Andrew Donna Joshua Michelle Kenneth Dorothy Kevin Carol Brian "
         "Amanda George Melissa Edward Deborah Ronald Stephanie Timothy Rebecca Jason Sharon Jeffrey Laura Ryan "
         "Cynthia Jacob Kathleen Gary Amy Nicholas Shirley Eric Angela Jonathan Helen Stephen Anna Larry Brenda "
         "Justin Pamela Scott Nicole Brandon Emma Benjamin Samantha Samuel Katherine Gregory Christine Frank Debra "
         "Alexander Rachel Raymond Catherine Patrick Carolyn Jack Janet Dennis Ruth Jerry Maria").split()
LAST = ("Smith Jones Taylor Brown Williams Wilson Johnson Davies Robinson Wright Thompson Evans Walker White Roberts "
        "Green Hall Wood Jackson Clarke Patel Khan Lewis James Phillips Mason Mitchell Rose Davis Rodriguez Cox "
        "Alexander Morgan Moore Martin Price Harris Lee Clark Hughes Turner Hill Cooper Ward King Baker Harrison "
        "Morris Edwards Allen Young Scott Bennett Carter Murphy Shaw Lloyd Watson Kelly Collins Marshall").split()


class Corpus:
    def __init__(self, seed=1, people=300, word_list=WORD_LIST):
        self.rng = random.Random(seed)
        with open(word_list, encoding="utf-8", errors="replace") as f:
            listed = [w.strip() for w in f if w.strip()]
        seen = set()
        ranked = []
        for w in COMMON:
            if w not in seen:
                seen.add(w)
                ranked.append(w)
        rest = [w for w in listed if w not in seen]
        self.rng.shuffle(rest)
        ranked += rest
        self.words = ranked
        # Zipf's law, s = 1: the word of rank r is drawn in proportion to 1 / r.
        self.cumulative = list(itertools.accumulate(1.0 / r for r in range(1, len(ranked) + 1)))
        self.people = []
        names = set()
        while len(self.people) < people:
            first, last = self.rng.choice(FIRST), self.rng.choice(LAST)
            if (first, last) in names:
                continue
            names.add((first, last))
            domain = self.rng.choice(["example.org", "example.com", "mail.example.net", f"firm{len(names) % 40}.example"])
            self.people.append((f"{first} {last}", f"{first.lower()}.{last.lower()}@{domain}"))

    def draw(self, n, rng):
        total = self.cumulative[-1]
        return [self.words[bisect.bisect_left(self.cumulative, rng.random() * total)] for _ in range(n)]

    def paragraph(self, rng, junk):
        sentences = []
        for _ in range(rng.randint(2, 6)):
            words = self.draw(rng.randint(6, 22), rng)
            if junk:
                words += [rng.choice(JUNK) for _ in range(rng.randint(1, 4))]
                if rng.random() < 0.5:  # the spellings junk uses to pass filters, and its tracking codes
                    words.append("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(6, 10))))
                rng.shuffle(words)
            words[0] = words[0][:1].upper() + words[0][1:]
            sentences.append(" ".join(words) + rng.choice([".", ".", ".", "?", "!"]))
        text = " ".join(sentences)
        lines, line = [], ""
        for word in text.split(" "):
            if line and len(line) + 1 + len(word) > 72:
                lines.append(line)
                line = word
            else:
                line = f"{line} {word}" if line else word
        lines.append(line)
        return lines

    def body_lines(self, rng, junk, size):
        lines = []
        used = 0
        while used < size:
            for line in self.paragraph(rng, junk):
                lines.append(line)
                used += len(line.encode()) + 2
            lines.append("")
            used += 2
        return lines

    @staticmethod
    def is_junk(n):
        """Whether message n, its kind left to chance, is junk (as message() draws it)."""
        return random.Random(n * 7919 + 17).random() < 0.3

    def message(self, n, size=10240, junk=None):
        """Message n (the same n gives the same message): about `size` bytes."""
        rng = random.Random(n * 7919 + 17)
        if junk is None:
            junk = rng.random() < 0.3
        if not junk and rng.random() < 0.7:
            name, address = rng.choice(self.people)
        else:
            name = " ".join(w.capitalize() for w in self.draw(2, rng))
            address = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(8)) + "@" + \
                rng.choice(["example.biz", "yahoo.example", "offers.example"])
        if junk:  # junk says what it sells in its subject, among a few ordinary words
            words = self.draw(rng.randint(2, 5), rng) + [rng.choice(JUNK), rng.choice(JUNK)]
            rng.shuffle(words)
            subject = " ".join(words)
        else:
            subject = " ".join(self.draw(rng.randint(3, 8), rng))
        subject = subject[:1].upper() + subject[1:]
        head = [f"From: {name} <{address}>", "To: Bench User <bench@example.org>", f"Subject: {subject}",
                f"Date: Tue, 15 Dec 2026 {n // 3600 % 24:02d}:{n // 60 % 60:02d}:{n % 60:02d} +0000",
                f"Message-ID: <{n}.{rng.getrandbits(32)}@example.org>", "MIME-Version: 1.0"]
        if rng.random() < 0.8:
            head.append("X-Mailer: Mailer 1.0")
        kind = rng.random()
        if kind < 0.7:
            head += ["Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit"]
            body = self.body_lines(rng, junk, size - 500)
        elif kind < 0.9:
            boundary = f"alt-{n}"
            text = self.body_lines(rng, junk, (size - 900) * 4 // 10)
            html = ["<html><body>"] + [f"<p>{line}</p>" if line else "" for line in
                                       self.body_lines(rng, junk, (size - 900) * 5 // 10)] + ["</body></html>"]
            head.append(f'Content-Type: multipart/alternative; boundary="{boundary}"')
            body = ["This is a message in MIME format.", "", f"--{boundary}",
                    "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit", ""] + text + \
                   [f"--{boundary}", "Content-Type: text/html; charset=utf-8", "Content-Transfer-Encoding: 8bit", ""] + \
                   html + [f"--{boundary}--"]
        else:
            boundary = f"mixed-{n}"
            text = self.body_lines(rng, junk, (size - 900) * 6 // 10)
            blob = base64.encodebytes(bytes(rng.getrandbits(8) for _ in range((size - 900) * 3 // 10))).decode()
            head.append(f'Content-Type: multipart/mixed; boundary="{boundary}"')
            body = ["This is a message in MIME format.", "", f"--{boundary}",
                    "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit", ""] + text + \
                   [f"--{boundary}", f'Content-Type: application/pdf; name="report{n}.pdf"',
                    "Content-Transfer-Encoding: base64", f'Content-Disposition: attachment; filename="report{n}.pdf"',
                    ""] + blob.splitlines() + [f"--{boundary}--"]
        # A line of a single dot would end the message early on the wire: dovecot stuffs it, as it must.
        return "\r\n".join(head) + "\r\n\r\n" + "\r\n".join(body) + "\r\n"

    def write_training(self, folder, good, junk, size=10240):
        """The messages a user's junk predictor learnt from over months, and the address book's people."""
        for side, count, is_junk, first in (("good", good, False, 10_000_000), ("junk", junk, True, 20_000_000)):
            os.makedirs(os.path.join(folder, side), exist_ok=True)
            for i in range(count):
                with open(os.path.join(folder, side, f"{i}.eml"), "w", encoding="utf-8", newline="") as f:
                    f.write(self.message(first + i, size, junk=is_junk))
        with open(os.path.join(folder, "people.txt"), "w", encoding="utf-8") as f:
            for name, address in self.people:
                f.write(f"{name}\t{address}\n")
