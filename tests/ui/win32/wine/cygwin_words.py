"""The words a Cygwin program gets from its Windows command line, by the Cygwin runtime's rules (its
startup code's build_argv, quoted and globify), with nothing expanded against files. Written apart from the
program's own splitter, so that the window tests judge the program's quoting by the runtime's rules."""

BLANKS = " \t\r\n"
GLOB_SIGNS = "?*[\"'(){}"


def _is_windows_path(text):
    return (len(text) >= 2 and text[0].isalpha() and text[1] == ":") or text.startswith("\\\\")


def _raw_words(text):
    """Cuts the text at blanks outside quotes; quoted sections join the text around them."""
    words = []
    i, n = 0, len(text)
    while True:
        while i < n and text[i] in BLANKS:
            i += 1
        if i >= n:
            return words
        start = i
        while i < n and text[i] not in BLANKS:
            if text[i] not in "'\"":
                i += 1
                continue
            quote = text[i]
            i += 1
            while i < n:
                if quote == '"' and text[i] == "\\" and text[i + 1:i + 2] == '"':
                    i += 2
                elif quote == '"' and text[i] == '"' and text[i + 1:i + 2] == '"':
                    i += 2
                elif text[i] == quote:
                    break
                else:
                    i += 1
            i += 1
        words.append(text[start:i])


def _globify(raw):
    """Removes the quotes and escapes of a word that holds quotes or wildcards."""
    if not any(sign in raw for sign in GLOB_SIGNS) and not raw.startswith("~"):
        return raw
    quotes = [at for at in (raw.find("'"), raw.find('"')) if at >= 0]
    literal = _is_windows_path(raw) or (quotes and _is_windows_path(raw[min(quotes) + 1:]))
    out = []
    quote = None
    i = 0
    while i < len(raw):
        c = raw[i]
        following = raw[i + 1:i + 2]
        if quote is None:
            if c in "'\"":
                quote = c
            elif c == "\\" and not literal and following and following not in "'\"":
                out.append(following)
                i += 1
            elif not (c == "\\" and not literal and following):
                out.append(c)
        elif c == quote:
            if quote == '"' and following == '"':
                out.append('"')
                i += 1
            else:
                quote = None
        elif c == "\\" and not literal and following and following in (quote, "\\"):
            out.append(following)
            i += 1
        else:
            out.append(c)
        i += 1
    return "".join(out)


def split(text):
    """The words of a command line, the program's own first."""
    return [_globify(raw) for raw in _raw_words(text)]
