-- Runs once in each robot's environment, after the robot is set up.

_installTimer()
