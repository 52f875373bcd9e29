"""The dialogue's texts and colours as the tests expect them on the screen, read from
tests/support/dialogue_texts.json (the one copy, which the C++ tests are made from as well):
each text and colour under its name in capitals (OLD_PATH_PROMPT, LIGHT_GREEN, ...)."""
import json
import pathlib

_SOURCE = pathlib.Path(__file__).resolve().parent.parent / "support" / "dialogue_texts.json"
_DATA = json.loads(_SOURCE.read_text(encoding="utf-8"))
_NAMED = {name.upper(): value for part in ("texts", "colours") for name, value in _DATA[part].items()}
globals().update(_NAMED)
__all__ = sorted(_NAMED)
