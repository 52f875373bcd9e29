"""Steps that many cases share: the start at the old-path prompt, and the end with what every
end must leave (its exit status, the tree, the keyboard mode and the lights given back)."""
import dialogue_rows as d

UNTOUCHED_TREE = [".", "./games", "./games/cards"]


def start_at_old_path_prompt(case, refuse_mode=False):
    case.prepare("games/cards")
    case.start(refuse_mode=refuse_mode)
    case.wait_prompt(d.OLD_PROMPT_ROW, d.OLD_PATH_PROMPT)


def expect_end(case, expected_state, tree=None):
    state = case.wait_end()
    case.expect(state == expected_state, f"the program ended with {state}, not {expected_state}")
    found = case.tree()
    expected_tree = tree or UNTOUCHED_TREE
    case.expect(found == expected_tree, f"the tree is {found}, not {expected_tree}")
    case.expect_mode_given_back()


def end_at_break(case):
    """Ctrl-C at a prompt, then a key once the end key wait waits for it."""
    case.keys("ctrl-c")
    case.wait_text(d.HIT_ANY_KEY)
    case.wait_asleep(case.bytes_read(), "the end key wait")
    case.keys("ret")
    expect_end(case, "exit 0")
