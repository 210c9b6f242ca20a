#!/usr/bin/env python3
"""What a job's line says, held against what the folders hold afterwards, run as cron runs it with the real
rsync: a program in rsync's place that is not rsync, a file rewritten in place while rsync copies it, a
destination that fills up (also while the system's temporary folder is full), a source that lost half of
its backup."""

import errno
import os
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_command_line  # noqa: E402
from quelvano_mounts import mount_tmpfs  # noqa: E402
from run_command_line import DRIVE_MARKER, RSYNC, CommandLineTest, events, snapshot, write_tree  # noqa: E402

MIB = 1 << 20


class OutcomeTest(CommandLineTest):
    def mount_tmpfs(self, where, size):
        """A tmpfs of `size` at `where`, unmounted when the test ends; the test is skipped where this machine
        does not allow it."""
        os.makedirs(where, exist_ok=True)
        refusal = mount_tmpfs(self, where, options=f"size={size}")
        if refusal:
            self.skipTest(f"no tmpfs here: {refusal}")

    def script(self, name, text):
        path = self.path(name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(path, 0o755)
        return path


class NotRsyncTest(OutcomeTest):
    """/bin/true in rsync's place runs, prints nothing, ends well and leaves no log."""

    def test_nothing_a_program_that_is_not_rsync_does_is_called_clean(self):
        source = self.path("origem")
        write_tree(source, {"a.txt": "a", "sub/b.txt": "b"})
        destination = self.path("destino") + "/"
        # Last week's copy, for the restores to find.
        write_tree(destination, {"origem/a.txt": "a"})
        # Lists a file in every dry run, so that a restore goes on to copy, and leaves no log.
        lister = self.script("lista-e-nada-mais", '#!/bin/sh\nfor word; do [ "$word" = -n ] && '
                                                  'echo ">f+++++++++ a.txt"; done\nexit 0\n')
        true = "/bin/true"
        cases = [
            ("a run", true, ["--run"], f" - Tarefa1 com problema: o programa em {true} não é o rsync"),
            ("a dry run", true, ["--run", "--dry-run"],
             f" - Tarefa1: não foi possível simular: o programa em {true} não é o rsync"),
            ("a restore", true, ["--restore", "1"],
             f" - Restauração da Tarefa1 (simulação): não foi possível simular: o programa em {true} não é o rsync"),
            ("a restore's dry run", true, ["--restore", "1", "--dry-run"],
             f" - Restauração da Tarefa1 (simulação): não foi possível simular: o programa em {true} não é o rsync"),
            ("a restore that leaves no log", lister, ["--restore", "1"],
             f" - Restauração da Tarefa1 com problema: o programa em {lister} não é o rsync"),
        ]
        for name, rsync, arguments, line in cases:
            with self.subTest(name):
                self.write_settings([(source, destination)], rsync=rsync)
                before = (snapshot(source), snapshot(destination))

                result = self.quelvano(*arguments, "--settings", self.settings)

                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(line, events(result.stdout))
                self.assertNotIn("conferida:", result.stdout)
                # A run ties the folder to its drive before the program it takes for rsync starts.
                after = snapshot(destination)
                if arguments == ["--run"]:
                    after.pop(DRIVE_MARKER, None)
                self.assertEqual((snapshot(source), after), before)
                if arguments == ["--run"]:
                    self.assertEqual(events(result.stdout)[-1], " - 0 de 1 tarefa conferida")


class TornCopyTest(OutcomeTest):
    def test_a_file_rewritten_while_rsync_copies_it_is_told_and_copied_whole_by_the_next_run(self):
        size = 12 * MIB
        source = self.path("origem")
        write_tree(source, {"leia-me.txt": "fixo"})
        database = os.path.join(source, "banco.db")
        old = os.urandom(size)
        with open(database, "wb") as f:
            f.write(old)
        # Last written an hour ago, as a database between two of its saves.
        os.utime(database, (os.path.getmtime(database) - 3600,) * 2)
        new = os.urandom(size)
        new_bytes = self.path("novo.db")
        with open(new_bytes, "wb") as f:
            f.write(new)
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        # rsync copies slowly; once its copy holds the first MiB, the database program writes the whole
        # file anew, in place.
        rewriting = self.script("rsync-e-banco", f"""#!/bin/sh
for word; do case "$word" in -n|--version) exec "{RSYNC}" "$@";; esac; done
"{RSYNC}" --bwlimit=3000 "$@" & copying=$!
while kill -0 $copying 2>/dev/null && [ -z "$(find "{destination}origem" -name '.banco.db.*' -size +1024k)" ]; do
    sleep 0.05
done
dd if="{new_bytes}" of="{database}" bs=1M conv=notrunc status=none
wait $copying
""")
        self.write_settings([(source, destination)], rsync=rewriting)

        result = self.quelvano("--run", "--settings", self.settings)

        line = (" - Tarefa1 com problema: 1 arquivo mudou durante a cópia: banco.db; será copiado de novo na próxima "
                "execução")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(line, events(result.stdout))
        self.assertIn("    mudou durante a cópia: banco.db", self.history())
        with open(os.path.join(destination, "origem", "banco.db"), "rb") as f:
            copy = f.read()
        # A copy of old and new blocks, which rsync's own log calls whole.
        self.assertEqual(len(copy), size)
        self.assertEqual(copy[:MIB], old[:MIB])
        self.assertEqual(copy[-MIB:], new[-MIB:])

        self.write_settings([(source, destination)])
        again = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn(" - Tarefa1 conferida: 1 copiado, 0 apagados, 13 MB", events(again.stdout))
        # Checked out, the destination is tied to its drive.
        self.assertEqual(sorted(os.listdir(destination)), [".quelvano-disco", "origem"])
        self.assertEqual(sorted(os.listdir(os.path.join(destination, "origem"))), ["banco.db", "leia-me.txt"])
        with open(os.path.join(destination, "origem", "banco.db"), "rb") as f:
            self.assertTrue(f.read() == new, "the next run's copy is the database as it is now")


class FullDestinationTest(OutcomeTest):
    def test_a_destination_that_fills_up_counts_every_file_left_out_and_keeps_rsyncs_reason(self):
        for case in ("temporary folder with room", "temporary folder full"):
            with self.subTest(case):
                source = self.path(case, "origem")
                write_tree(source, {f"foto{i}.jpg": "" for i in range(7)})
                for i in range(7):
                    with open(os.path.join(source, f"foto{i}.jpg"), "wb") as f:
                        f.write(os.urandom(300 * 1024))
                drive = self.path(case, "pendrive")
                self.mount_tmpfs(drive, "1m")
                environment = {}
                if case == "temporary folder full":
                    temporary = self.path(case, "tmp")
                    self.mount_tmpfs(temporary, "64k")
                    self.fill(temporary)
                    environment["TMPDIR"] = temporary
                self.write_settings([(source, drive + "/")])

                result = self.quelvano("--run", "--settings", self.settings, extra=environment)

                left_out = [name for name in sorted(os.listdir(source)) if not self.same_file(
                    os.path.join(source, name), os.path.join(drive, "origem", name))]
                # rsync stopped at the first file that did not fit, and never tried the others.
                self.assertGreater(len(left_out), 1, left_out)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                shown = [line for line in events(result.stdout) if line.startswith(" - Tarefa1 com problema")]
                self.assertEqual(len(shown), 1, result.stdout)
                self.assertRegex(shown[0], rf"^ - Tarefa1 com problema: código 11, erro de entrada e saída em "
                                           rf"arquivo, {len(left_out)} itens não copiados: sem espaço no destino "
                                           rf"\(\d+\)$")
                # rsync's log went beside the settings, and went with the program.
                self.assertEqual([name for name in os.listdir(self.folder) if name.startswith("quelvano-")], [])

    @staticmethod
    def fill(folder):
        full = os.open(os.path.join(folder, "cheio"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(full, b"\0" * 4096) > 0:
                pass
        except OSError as error:
            if error.errno != errno.ENOSPC:
                raise
        finally:
            os.close(full)

    @staticmethod
    def same_file(a, b):
        if not os.path.isfile(b):
            return False
        with open(a, "rb") as first, open(b, "rb") as second:
            return first.read() == second.read()


class HalfDeletedTest(OutcomeTest):
    """A source that holds 10 of the 20 files its backup holds: a wrong or half-synced folder."""

    def test_losing_half_of_the_backup_is_not_done_unasked(self):
        cases = [
            ("a folder", self.path("casa", "fotos"), self.path("copia") + "/", self.path("copia", "fotos")),
            ("a card's contents", self.path("cartao") + "/", self.path("copia do cartao") + "/",
             self.path("copia do cartao")),
        ]
        for name, source, destination, target in cases:
            with self.subTest(name):
                write_tree(source, {f"f{i:02d}.jpg": str(i) for i in range(10)})
                write_tree(target, {f"f{i:02d}.jpg": str(i) for i in range(20)})
                before = snapshot(destination)
                self.write_settings([(source, destination)])

                result = self.quelvano("--run", "--settings", self.settings)

                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(" - Tarefa1 não executada: apagaria 10 de 20 itens do destino", events(result.stdout))
                self.assertIn(f"quelvano: A Tarefa1 apagaria 10 de 20 itens em {target}. Executar mesmo assim? Não\n",
                              result.stderr)
                self.assertEqual(snapshot(destination), before)


if __name__ == "__main__":
    sys.exit(run_command_line.main(sys.modules[__name__]))
