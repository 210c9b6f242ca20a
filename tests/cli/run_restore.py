#!/usr/bin/env python3
"""`quelvano --restore` on real folders with the real rsync: what the source holds newer or of another kind than
the copy stays, the preview counts what the restore does, nothing is read back from another drive or an empty
mount point, and an item's mode and time stay where nothing is restored. Read back from the folders on disk."""

import argparse
import os
import shutil
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_command_line  # noqa: E402
from quelvano_trees import set_time  # noqa: E402
from run_command_line import CommandLineTest, DestinationDriveTest, events, read_files, snapshot, write_tree  # noqa: E402,E501


def state(root):
    """snapshot() of root with root's own mode and times, and each link's target."""
    info = os.lstat(root)
    found = {".": (stat.S_IMODE(info.st_mode), info.st_mtime_ns)}
    for key, value in snapshot(root).items():
        full = os.path.join(root, key)
        found[key] = value + ((os.readlink(full),) if os.path.islink(full) else ())
    return found


def kinds(root):
    """Each entry below root: "link -> target", "folder", or the file's text."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            full = os.path.join(folder, name)
            key = os.path.relpath(full, root)
            if os.path.islink(full):
                found[key] = "link -> " + os.readlink(full)
            elif os.path.isdir(full):
                found[key] = "folder"
            else:
                with open(full, encoding="utf-8") as f:
                    found[key] = f.read()
    return found


class RestoreTest(CommandLineTest):
    def back_up(self, source, destination, settings=None):
        os.makedirs(destination, exist_ok=True)
        self.write_settings([(source, destination)], where=settings)
        result = self.quelvano("--run", "--settings", settings or self.settings)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def restore(self, *more, settings=None):
        return self.quelvano("--restore", "1", *more, "--settings", settings or self.settings)


class NewerWorkTest(RestoreTest):
    def test_newer_items_and_items_of_another_kind_stay_and_the_preview_counts_what_the_restore_does(self):
        source = self.path("Documentos")
        write_tree(source, {"carta.txt": "versão 1", "velho.txt": "da cópia", "pastaY/a.txt": "a",
                            "arquivo": "era arquivo", "fotos/praia.jpg": "jpg", "we*ird\nnome": "w"})
        os.symlink("carta.txt", os.path.join(source, "lnk"))
        os.symlink("carta.txt", os.path.join(source, "lk2"))
        copied = time.time() - 3600
        for folder, folders, files in os.walk(source):
            for name in folders + files:
                set_time(os.path.join(folder, name), copied)
        destination = self.path("copia") + "/"
        self.back_up(source, destination)
        copy = os.path.join(destination, "Documentos")

        # The newer work: a folder became a file, a link a real file, a file a folder with items in it, a file and
        # a name with a newline rewritten, a link pointed elsewhere; and a file is older than its copy, another lost.
        shutil.rmtree(os.path.join(source, "pastaY"))
        os.remove(os.path.join(source, "lnk"))
        os.remove(os.path.join(source, "arquivo"))
        os.remove(os.path.join(source, "lk2"))
        shutil.rmtree(os.path.join(source, "fotos"))
        write_tree(source, {"pastaY": "o arquivo novo", "lnk": "o arquivo real", "arquivo/dentro.txt": "d",
                            "carta.txt": "versão 2", "we*ird\nnome": "nova", "velho.txt": "mais velho"})
        os.symlink("velho.txt", os.path.join(source, "lk2"))
        set_time(os.path.join(source, "velho.txt"), copied - 86400)
        newer = dict(kinds(source))
        before_copy = snapshot(destination)

        preview = self.restore("--dry-run")

        self.assertEqual(preview.returncode, 0, preview.stdout + preview.stderr)
        self.assertIn(" - Restauração da Tarefa1 (simulação): 3 itens seriam restaurados, 1 substituiria arquivos "
                      "da origem, 6 itens da origem são mais novos ou de outro tipo e ficam como estão",
                      events(preview.stdout))
        self.assertEqual(kinds(source), newer)

        result = self.restore()

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(events(result.stdout)[-1],
                         " - Restauração da Tarefa1 conferida: 3 copiados, 0 apagados, 12 bytes")
        self.assertEqual(kinds(source), {**newer, "velho.txt": "da cópia", "fotos": "folder",
                                         "fotos/praia.jpg": "jpg"})
        self.assertEqual(snapshot(destination), before_copy, "the backup is only read")
        self.assertEqual(sorted(os.listdir(self.path())), ["Documentos", "copia", "copia.discos", "copia.ini",
                                                            "copia.log", "copia.tarefas"])
        self.assertEqual(kinds(copy)["pastaY"], "folder")

    def test_an_items_mode_and_time_stay_where_nothing_is_restored(self):
        source = self.path("casa")
        write_tree(source, {".ssh/id_rsa": "chave", "notas/lista.txt": "l", "carta.txt": "c"})
        destination = self.path("copia") + "/"
        self.back_up(source, destination)
        # Changed after the copy: the modes of the source, its folders' times.
        os.chmod(os.path.join(source, ".ssh"), 0o700)
        os.chmod(os.path.join(source, ".ssh", "id_rsa"), 0o600)
        os.chmod(source, 0o700)
        for folder in (source, os.path.join(source, "notas")):
            set_time(folder, 1000000000)
        before = state(source)

        result = self.restore()

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(events(result.stdout)[-1],
                         " - Restauração da Tarefa1 conferida: nada a copiar")
        self.assertEqual(state(source), before)

    def test_a_source_that_is_gone_comes_back_whole_with_its_private_modes(self):
        source = self.path("casa")
        write_tree(source, {".ssh/id_rsa": "chave", "fotos/praia.jpg": "jpg"})
        os.chmod(os.path.join(source, ".ssh"), 0o700)
        os.chmod(os.path.join(source, ".ssh", "id_rsa"), 0o600)
        os.symlink("fotos/praia.jpg", os.path.join(source, "atalho"))
        destination = self.path("copia") + "/"
        self.back_up(source, destination)
        shutil.rmtree(source)

        result = self.restore()

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(kinds(source), {".ssh": "folder", ".ssh/id_rsa": "chave", "fotos": "folder",
                                         "fotos/praia.jpg": "jpg", "atalho": "link -> fotos/praia.jpg"})
        modes = {k: stat.S_IMODE(os.lstat(os.path.join(source, k)).st_mode) for k in (".ssh", ".ssh/id_rsa")}
        self.assertEqual(modes, {".ssh": 0o700, ".ssh/id_rsa": 0o600})


@unittest.skipUnless(os.geteuid() == 0, "mounting drives needs root")
class DriveRestoreTest(RestoreTest):
    mount = DestinationDriveTest.mount
    umount = DestinationDriveTest.umount
    mount_image = DestinationDriveTest.mount_image

    def test_a_copy_on_a_drive_that_keeps_no_modes_gives_none_to_the_source(self):
        for kind in ("exfat", "ntfs"):
            with self.subTest(kind):
                source = self.path(kind, "casa")
                write_tree(source, {".ssh/id_rsa": "chave", "carta.txt": "c", "fotos/praia.jpg": "jpg"})
                os.chmod(os.path.join(source, ".ssh"), 0o700)
                os.chmod(os.path.join(source, ".ssh", "id_rsa"), 0o600)
                os.chmod(source, 0o700)
                drive = self.path("media", kind)
                os.makedirs(drive)
                self.mount_image(kind, drive, "COPIA")
                settings = self.path(f"{kind}.ini")
                self.back_up(source, drive + "/", settings)
                before = state(source)

                nothing = self.restore(settings=settings)

                self.assertEqual(nothing.returncode, 0, nothing.stdout + nothing.stderr)
                self.assertEqual(state(source), before)

                shutil.rmtree(os.path.join(source, "fotos"))
                lost = self.restore(settings=settings)

                self.assertEqual(lost.returncode, 0, lost.stdout + lost.stderr)
                # The folder's time is that of the last change to what it holds: fotos, lost and brought back.
                unchanged = lambda found: {k: v[0] if k == "." else v for k, v in found.items()  # noqa: E731
                                           if not k.startswith("fotos")}
                self.assertEqual(unchanged(state(source)), unchanged(before))
                self.assertEqual(read_files(os.path.join(source, "fotos")), {"praia.jpg": "jpg"})
                for restored in ("fotos", "fotos/praia.jpg"):
                    mode = stat.S_IMODE(os.lstat(os.path.join(source, restored)).st_mode)
                    self.assertEqual(mode & 0o022, 0, f"{restored} is {mode:o}: the drive's 0777 was given to it")

    def test_another_drive_or_an_empty_mount_point_is_never_read_back(self):
        for whole in (False, True):
            with self.subTest(whole_drive=whole):
                source = self.path(f"origem{int(whole)}", "Documentos")
                write_tree(source, {"a.txt": "meu", "fotos/praia.jpg": "jpg"})
                os.chmod(source, 0o700)
                drive = self.path("media", f"copia{int(whole)}")
                os.makedirs(drive)
                self.mount(drive, "copia-um")
                settings = self.path(f"copia{int(whole)}.ini")
                self.back_up(source + ("/" if whole else ""), drive + "/", settings)
                os.remove(os.path.join(source, "a.txt"))
                before = state(source)

                # Unplugged: the empty mount point.
                self.umount(drive)
                unplugged = self.restore(settings=settings)
                self.assertEqual(unplugged.returncode, 1)
                refused = [line for line in events(unplugged.stdout)
                           if line.startswith(" - Restauração da Tarefa1 não executada: o disco de destino não está "
                                              f"presente (esperado: {drive}, tmpfs; encontrado: ")]
                self.assertEqual(len(refused), 1, unplugged.stdout)
                self.assertEqual(state(source), before)

                # Another drive at its place, holding someone else's files.
                self.mount(drive, "copia-dois")
                stranger = os.path.join(drive, "" if whole else "Documentos")
                write_tree(stranger, {"a.txt": "de outra pessoa", "virus.exe": "x"})
                other = self.restore(settings=settings)
                self.assertEqual(other.returncode, 1)
                self.assertTrue(any(line.startswith(" - Restauração da Tarefa1 não executada: a pasta de destino da "
                                                    "Tarefa1 foi recriada ou esvaziada")
                                    for line in events(other.stdout)), other.stdout)
                self.assertEqual(state(source), before)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--claim-probe", required=True)
    parser.add_argument("tests", nargs="*")
    options = parser.parse_args()
    run_command_line.program = os.path.abspath(options.program)
    run_command_line.claim_probe = os.path.abspath(options.claim_probe)
    loader = unittest.defaultTestLoader
    module = sys.modules[__name__]
    suite = (loader.loadTestsFromNames(options.tests, module) if options.tests
             else unittest.TestSuite(loader.loadTestsFromTestCase(case)
                                     for case in (NewerWorkTest, DriveRestoreTest)))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
