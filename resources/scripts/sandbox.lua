-- Runs last while the interpreter starts, in the global environment, just
-- before the program takes away the libraries scripts must not use and
-- environments are copied from the global table.

-- Strings share one metatable among all scripts: keep it out of their reach,
-- so that no script can change how another one's strings behave.
getmetatable("").__metatable = false
