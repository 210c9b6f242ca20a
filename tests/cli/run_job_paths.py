#!/usr/bin/env python3
"""Jobs whose rows name folders awkwardly, run as cron runs them on real folders with the real rsync: a
destination inside its source, relative paths, links, long paths, a file of more than 20 jobs. Each case
is read in the destination and the folders beside it, not only in the log."""

import os
import subprocess
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run_command_line  # noqa: E402
from run_command_line import CommandLineTest, events, read_backup, read_files, snapshot, write_tree  # noqa: E402


class JobPathTest(CommandLineTest):
    def run_job(self, source, destination, *more_jobs):
        self.write_settings([(source, destination), *more_jobs])
        return self.quelvano("--run", "--settings", self.settings)

    def test_a_destination_inside_its_source_or_the_same_folder_is_refused_before_anything_is_written(self):
        cases = [
            ("destination inside the source", "s", "s/bak/"),
            ("the same folder", "s", "s/"),
            ("the source's contents into itself", "s/", "s"),
            ("inside, through a link to the source", "s", "atalho/bak/"),
            ("inside, through a link in the destination", "s", "atalho-bak/"),
        ]
        for name, source, destination in cases:
            with self.subTest(name):
                root = self.path(name.replace(" ", "-").replace(",", ""))
                write_tree(root, {"s/a.txt": "a", "s/sub/b.txt": "b", "s/bak/": None,
                                  "vizinho/outro-backup.txt": "não mexer"})
                os.symlink(os.path.join(root, "s"), os.path.join(root, "atalho"))
                os.symlink(os.path.join(root, "s", "bak"), os.path.join(root, "atalho-bak"))
                before = snapshot(root)

                # Twice: each run used to nest one more copy.
                for _ in range(2):
                    result = self.run_job(os.path.join(root, source), os.path.join(root, destination))
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(" - Tarefa1 não executada: o destino fica dentro da origem; escolha um destino fora dela",
                                  events(result.stdout))

                self.assertEqual(snapshot(root), before)

    def test_a_source_inside_its_destination_is_copied(self):
        write_tree(self.path("bk"), {"casa/Docs/a.txt": "a", "vizinho/x.txt": "x"})

        result = self.run_job(self.path("bk", "casa", "Docs"), self.path("bk") + "/")

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(read_backup(self.path("bk")),
                         {"casa/Docs/a.txt": "a", "vizinho/x.txt": "x", "Docs/a.txt": "a"})

    def test_relative_paths_are_refused_so_no_word_reaches_rsync_as_an_option(self):
        # The run starts in this folder, where the relative names would be found.
        write_tree(self.folder, {"s/a.txt": "a", "-backup/": None, "bk/": None, "--delete/": None})
        cases = [
            ("a destination that reads as options", self.path("s"), "-backup",
             " - Tarefa1 não executada: destino não é um caminho absoluto"),
            ("a relative destination", self.path("s"), "bk/",
             " - Tarefa1 não executada: destino não é um caminho absoluto"),
            ("a relative source", "s", self.path("bk") + "/",
             " - Tarefa1 não executada: origem não é um caminho absoluto"),
            ("a source that reads as an option", "--delete", self.path("bk") + "/",
             " - Tarefa1 não executada: origem não é um caminho absoluto"),
        ]
        before = snapshot(self.folder)
        for name, source, destination, line in cases:
            with self.subTest(name):
                result = self.run_job(source, destination)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(line, events(result.stdout))
        after = snapshot(self.folder)
        self.assertEqual({k: v for k, v in after.items() if k in before}, before)
        # Beside the settings only the history and the record of how the run ended are new.
        self.assertEqual(sorted(set(after) - set(before)), ["copia.ini", "copia.log", "copia.tarefas"])

    def test_a_linked_source_is_copied_as_its_folder_under_the_links_name(self):
        # ~/Docs is a link to the disk that holds the documents; last week's backup holds a real Docs/.
        write_tree(self.path("dados", "docs"), {"carta.txt": "nova", "sub/b.txt": "b"})
        os.makedirs(self.path("casa"))
        os.symlink(self.path("dados", "docs"), self.path("casa", "Docs"))
        backup = self.path("backup") + "/"
        write_tree(backup, {"Docs/carta.txt": "velha", "Docs/apagado.txt": "x", "outro-backup/y.txt": "y"})

        for _ in range(2):
            result = self.run_job(self.path("casa", "Docs"), backup)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn(" - 1 de 1 tarefa conferida", events(result.stdout))
            self.assertFalse(os.path.islink(os.path.join(backup, "Docs")))
            # The folder picked is what is tied to its drive; Docs/ inside it is rsync's to make.
            self.assertEqual(read_backup(backup), {"Docs/carta.txt": "nova", "Docs/sub/b.txt": "b",
                                                                  "outro-backup/y.txt": "y"})
        self.assertEqual(read_files(self.path("dados")), {"docs/carta.txt": "nova", "docs/sub/b.txt": "b"})

    def test_a_linked_destination_is_followed(self):
        write_tree(self.path("origem"), {"a.txt": "a"})
        write_tree(self.path("disco", "copias"), {"vizinho.txt": "fica"})
        os.symlink(self.path("disco", "copias"), self.path("copias"))

        result = self.run_job(self.path("origem"), self.path("copias") + "/")

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(os.path.islink(self.path("copias")))
        self.assertEqual(read_backup(self.path("disco", "copias")), {"vizinho.txt": "fica", "origem/a.txt": "a"})

    def test_a_value_the_settings_file_cannot_give_back_whole_is_not_run_on_what_is_left(self):
        # A destination path of more than 2047 bytes: cut there, it named a folder further up, whose other
        # backups --delete-before emptied.
        destination = self.path("bk")
        while len(destination) < 2054:
            destination = os.path.join(destination, "pasta de copia " + "x" * 40)
            write_tree(destination, {"outro-backup.txt": "não mexer"})
        write_tree(self.path("origem"), {"a.txt": "a"})
        before = snapshot(self.path("bk"))
        cases = [
            ("destination", [(self.path("origem"), destination + "/")], [],
             f" - Tarefa1 não executada: o destino tem {len(destination) + 1} caracteres, mais do que os 2046 que "
             "o arquivo de configurações guarda"),
            ("pattern", [(self.path("origem"), self.path("bk") + "/")], ["*.tmp", "x" * 2100],
             " - Tarefa1 não executada: a expressão de exclusão 2 tem 2100 caracteres, mais do que os 2046 que o "
             "arquivo de configurações guarda"),
        ]
        for name, jobs, patterns, line in cases:
            with self.subTest(name):
                self.write_settings(jobs, patterns)
                result = self.quelvano("--run", "--settings", self.settings)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(line, events(result.stdout))
                self.assertEqual(snapshot(self.path("bk")), before)


class TwentyOneJobsTest(CommandLineTest):
    def test_a_file_of_more_than_twenty_jobs_runs_the_first_twenty_and_says_the_rest_were_left_out(self):
        jobs = []
        for k in range(1, 22):
            write_tree(self.path("origem%d" % k), {"a.txt": str(k)})
            os.makedirs(self.path("destino%d" % k))
            jobs.append((self.path("origem%d" % k), self.path("destino%d" % k) + "/"))
        self.write_settings(jobs)

        result = self.quelvano("--run", "--settings", self.settings)

        said = "O arquivo tem 21 trabalhos; só os 20 primeiros foram carregados"
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stderr, f"quelvano: {said}\n")
        left_out = "Tarefa21 não executada: o arquivo tem 21 trabalhos; só os 20 primeiros foram carregados"
        self.assertEqual(events(result.stdout)[-3:],
                         [" - " + left_out, " - processo finalizado", " - 20 de 21 tarefas conferidas"])
        self.assertIn(" - " + said, [m.group(1) for m in map(run_command_line.STAMPED.match, self.history()) if m])
        # The run's record, which the window tells at its next start, holds the job left out.
        with open(os.path.splitext(self.settings)[0] + ".tarefas", encoding="utf-8") as f:
            record = f.read().splitlines()
        self.assertIn("tentadas=21", record)
        self.assertIn("conferidas=20", record)
        self.assertIn("problema1=" + left_out, record)
        for k in range(1, 21):
            self.assertEqual(read_backup(self.path("destino%d" % k)), {"origem%d/a.txt" % k: str(k)})
        self.assertEqual(os.listdir(self.path("destino21")), [])


class SettingsLockTest(CommandLineTest):
    def test_a_lock_file_nobody_holds_never_keeps_a_run_out(self):
        write_tree(self.path("origem"), {"a.txt": "a"})
        for name, content in (("empty", b""), ("garbled", b"\\x00\\xff lixo\\n"), ("a live pid", b"1\\ninit\\n")):
            with self.subTest(name):
                # A fresh destination each time, its drive not yet tied.
                destination = self.path("destino " + name)
                os.makedirs(destination)
                self.write_settings([(self.path("origem"), destination + "/")])
                with open(self.settings + ".lock", "wb") as f:
                    f.write(content)

                result = self.quelvano("--run", "--settings", self.settings)

                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(read_backup(destination), {"origem/a.txt": "a"})
                self.assertFalse(os.path.exists(self.settings + ".lock"), "the lock is removed on the way out")

    def test_a_file_held_through_a_link_is_refused_naming_the_file_and_its_lock(self):
        write_tree(self.path("origem"), {"a.txt": "a"})
        os.makedirs(self.path("destino"))
        self.write_settings([(self.path("origem"), self.path("destino") + "/")])
        os.makedirs(self.path("outra"))
        links = {"symbolic": self.path("outra", "atalho.ini"), "hard": self.path("outra", "mesmo.ini")}
        os.symlink(self.settings, links["symbolic"])
        os.link(self.settings, links["hard"])
        for kind, link in links.items():
            with self.subTest(kind):
                holder = subprocess.Popen([run_command_line.claim_probe, link], stdout=subprocess.PIPE, text=True)
                try:
                    self.assertEqual(holder.stdout.readline().strip(), "held")
                    result = self.quelvano("--run", "--settings", self.settings)
                finally:
                    holder.terminate()
                    holder.wait()
                    holder.stdout.close()

                self.assertEqual(result.returncode, 2)
                self.assertIn(f"as configurações em {self.settings} estão em uso por outro programa (trava: ",
                              result.stderr)
                self.assertIn(".ini.lock)", result.stderr)
                self.assertEqual(os.listdir(self.path("destino")), [])


class FilesBesideTheSettingsTest(CommandLineTest):
    """The history and the records of the drives and the jobs live beside the settings file itself."""

    def setUp(self):
        super().setUp()
        write_tree(self.path("origem"), {"a.txt": "a"})
        os.makedirs(self.path("destino"))
        self.real = self.path("dotfiles", "quelvano")
        os.makedirs(self.real)
        self.settings = os.path.join(self.real, "quelvano.ini")
        self.write_settings([(self.path("origem"), self.path("destino") + "/")])

    def test_a_settings_file_named_through_a_link_keeps_its_records_beside_the_file_itself(self):
        os.makedirs(self.path("config"))
        link = self.path("config", "quelvano.ini")
        os.symlink(self.settings, link)

        # Twice: both runs keep their lines in the one history beside the file.
        for _ in range(2):
            result = self.quelvano("--run", "--settings", link)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        self.assertEqual(sorted(os.listdir(self.real)),
                         ["quelvano.discos", "quelvano.ini", "quelvano.log", "quelvano.tarefas"])
        self.assertEqual(os.listdir(self.path("config")), ["quelvano.ini"])
        self.assertEqual(os.readlink(link), self.settings)
        self.assertEqual([line for line in events("\n".join(self.history())) if "conferida" in line],
                         [" - Tarefa1 conferida: 2 copiados, 0 apagados, 1 byte", " - 1 de 1 tarefa conferida",
                          " - Tarefa1 conferida: nada a copiar", " - 1 de 1 tarefa conferida"])
        self.assertIn(f"destino1={self.path('destino')}/", read_files(self.real)["quelvano.discos"])
        self.assertEqual(read_backup(self.path("destino")), {"origem/a.txt": "a"})

    def test_links_in_the_places_of_the_history_and_the_records_are_replaced_and_what_they_point_to_is_kept(self):
        write_tree(self.path("outros"), {"diario.txt": "não mexer\n", "planilha.csv": "1;2\n",
                                         "lista.txt": "3;4\n"})
        links = {"quelvano.log": self.path("outros", "diario.txt"),
                 "quelvano.tarefas": self.path("outros", "planilha.csv"),
                 "quelvano.discos": self.path("outros", "lista.txt")}
        for name, target in links.items():
            os.symlink(target, os.path.join(self.real, name))
        before = snapshot(self.path("outros"))

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(snapshot(self.path("outros")), before)
        told = [f" - O histórico {self.real}/quelvano.log era um link para {links['quelvano.log']}; "
                "foi substituído por um arquivo novo"]
        told += [f" - O arquivo {self.real}/{name} era um link para {links[name]}; foi substituído por um arquivo novo"
                 for name in ("quelvano.discos", "quelvano.tarefas")]
        shown = events(result.stdout)
        for line in told:
            self.assertEqual(shown.count(line), 1, result.stdout)
        # The history is the program's own file now, and keeps what was told.
        for name in links:
            self.assertFalse(os.path.islink(os.path.join(self.real, name)), name)
        self.assertEqual([line for line in events("\n".join(self.history())) if " era um link " in line],
                         [line for line in shown if " era um link " in line])
        self.assertIn("[CONFERIDAS]", read_files(self.real)["quelvano.tarefas"])


def main():
    return run_command_line.main(sys.modules[__name__])


if __name__ == "__main__":
    sys.exit(main())
