"""How each end-to-end script runs its tests: the named classes or methods of its module, or all of them."""

import unittest


def run_tests(module, names):
    """Runs `names` (test classes or methods) of `module`, or all its tests when none are named. Gives the exit
    status: 0 only when some test ran and none failed."""
    loader = unittest.defaultTestLoader
    suite = loader.loadTestsFromNames(names, module) if names else loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1
