-- Runs once in each level generator's environment, after the generator is
-- set up.

_installTimer()
