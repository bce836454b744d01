-- Helpers every script environment copies from the global table. This file
-- runs once, in the global environment, before the sandbox takes the debug
-- library away: what it needs of that library it keeps as upvalues.

local traceback = debug.traceback

-- The message handler of every call into a script: the error, then the
-- script functions it came through. The program calls it through a guard
-- of its own (level 2), so the trace starts at level 3.
function _stackTracer(message)
    return traceback(tostring(message), 3)
end

-- A timer for one script: functions called once after a delay, or again
-- and again at a period. Robots and level generators each get their own,
-- as the global Timer of their environment, advanced by _tickTimer.
function _newTimer()
    local timer = { now = 0, nextId = 0, events = {} }

    local function add(self, action, delayMs, periodMs, whileTrue)
        assert(type(action) == "function", "Timer: the action must be a function")
        self.nextId = self.nextId + 1
        self.events[self.nextId] = {
            action = action,
            due = self.now + math.max(delayMs or 0, 0),
            period = periodMs and math.max(periodMs, 1),
            whileTrue = whileTrue,
        }
        return self.nextId
    end

    -- Calls action once, delayMs from now; returns an id for cancel.
    function timer:scheduleOnce(action, delayMs)
        return add(self, action, delayMs, nil, false)
    end

    -- Calls action every periodMs, the first time periodMs from now.
    function timer:scheduleRepeating(action, periodMs)
        return add(self, action, periodMs, periodMs, false)
    end

    -- As scheduleRepeating, until action returns something false.
    function timer:scheduleRepeatWhileTrue(action, periodMs)
        return add(self, action, periodMs, periodMs, true)
    end

    function timer:cancel(id)
        self.events[id] = nil
    end

    function timer:clear()
        self.events = {}
    end

    -- Moves the clock on and runs what fell due, earliest first.
    function timer:tick(deltaMs)
        self.now = self.now + deltaMs
        while true do
            local dueId, dueEvent
            for id, event in pairs(self.events) do
                if event.due <= self.now and (not dueEvent or event.due < dueEvent.due or
                                              (event.due == dueEvent.due and id < dueId)) then
                    dueId, dueEvent = id, event
                end
            end
            if not dueEvent then return end

            if dueEvent.period then
                dueEvent.due = dueEvent.due + dueEvent.period
            else
                self.events[dueId] = nil
            end
            local result = dueEvent.action()
            if dueEvent.whileTrue and not result then self.events[dueId] = nil end
        end
    end

    return timer
end

-- Gives the environment of the calling helper its Timer and the _tickTimer
-- that the program calls every server frame with the robot or generator and
-- the frame time (ms).
function _installTimer()
    local environment = getfenv(2)
    environment.Timer = _newTimer()
    environment._tickTimer = function(owner, deltaMs)
        environment.Timer:tick(deltaMs)
    end
end
