"""A FAT volume (vfat, as Linux mounts it by default: code page 437, UTF-8 names): its DOS names
are its own 8.3 short names, listed by the kernel beside the long ones."""
import transcript
from fs_case import typical_file, typical_folder


def long_name_by_its_alias(case):
    """longfolder has the short name LONGFO~1: c:\\longfo~1 reaches it, and the new entry has the
    short name SHORTNM (and no long name beside it)."""
    case.prepare(folders=["longfolder"], files=[("longfolder/inside.txt", "kept")])
    case.expect(case.fat_names() == [("LONGFO~1", "longfolder")],
                f"the volume made {case.fat_names()} for longfolder")
    case.expect_run(["c:\\longfo~1"], transcript.replies("y", "c:\\shortnm", "y"),
                    transcript.renamed("c:\\longfo~1", "c:\\shortnm"),
                    [".", "./SHORTNM", "./SHORTNM/inside.txt=kept"])
    names = case.fat_names()
    case.expect(names == [("SHORTNM", None)], f"the new entry's names are {names}")


def new_short_names(case):
    """The typical runs of a folder and of a file: the new entries' short names are the DOS
    names, without long names beside them."""
    typical_folder(case)
    names = case.fat_names()
    case.expect(names == [("SOLITAIR.E", None)], f"the renamed folder's names are {names}")
    typical_file(case)
    names = case.fat_names()
    case.expect(names == [("LETTER.TXT", None)], f"the renamed file's names are {names}")


def code_page_letters(case):
    """Names with letters of code page 437 above 127: ñu (short name ÑU) is reached as c:\\ñu,
    and renamed c:\\café it gets the short name CAFÉ, which the volume keeps in capitals as DOS
    does; the long name the kernel adds beside it is the same."""
    case.prepare(folders=["\u00f1u"])
    case.expect(case.fat_names() == [("\u00d1U", "\u00f1u")],
                f"the volume made {case.fat_names()} for \u00f1u")
    case.expect_run(["c:\\\u00f1u"], transcript.replies("y", "c:\\caf\u00e9", "y"),
                    transcript.renamed("c:\\\u00f1u", "c:\\caf\u00e9"),
                    [".", "./CAF\u00c9"])
    names = case.fat_names()
    case.expect(names == [("CAF\u00c9", "CAF\u00c9")], f"the new entry's names are {names}")


def name_without_a_short_name(case):
    """c:\\a b can be no short name (the volume would drop the blank and make AB~1, with a long
    name A B): the rename is refused and the folder keeps its name. (The dialogue itself refuses
    the other characters that a short name cannot hold.)"""
    case.prepare(folders=["cards"])
    case.expect_run(["c:\\cards"], transcript.replies("y", "c:\\a b", "y"),
                    transcript.refused("c:\\cards", "c:\\a b"), [".", "./cards"])


CASES = [long_name_by_its_alias, new_short_names, code_page_letters, name_without_a_short_name]
