-- Cases for the interpreter's native point values and the point and gcvec
-- libraries. Returns a list of {name, function}; a case fails by raising.

local cases = {}
local function case(name, fn) cases[#cases + 1] = { name, fn } end

local function fail(fmt, ...) error(string.format(fmt, ...), 3) end

local function eq(actual, expected, what)
  if actual ~= expected then
    fail("%s: got %s, expected %s", what or "value", tostring(actual), tostring(expected))
  end
end

local function near(actual, expected, what)
  if math.abs(actual - expected) > 1e-6 then
    fail("%s: got %.9g, expected %.9g", what or "value", actual, expected)
  end
end

local function isnan(x) return x ~= x end

-- fn must raise an error whose text contains `text`
local function raises(text, fn)
  local ok, msg = pcall(fn)
  if ok then fail("no error, expected %q", text) end
  if not string.find(tostring(msg), text, 1, true) then
    fail("error %q does not contain %q", tostring(msg), text)
  end
end

local P = point.new

case("type and components", function()
  local p = P(1, 2)
  eq(type(p), "point", "type")
  eq(p.x, 1, "p.x"); eq(p.y, 2, "p.y")
  eq(p[1], 1, "p[1]"); eq(p[2], 2, "p[2]")
  eq(p[1.5], 1, "p[1.5] truncates")
  eq(#p, 4, "#p"); eq(#point.zero, 4, "#zero")
end)

case("components are 32-bit floats", function()
  local p = P(0.1, 1e40)
  if p.x == 0.1 then fail("0.1 kept double precision") end
  near(p.x, 0.1, "p.x")
  eq(p.y, math.huge, "1e40 overflows a float")
end)

case("new converts its arguments like tonumber, else 0", function()
  eq(P("3", "0x10"), P(3, 16), "numeric strings")
  eq(P("abc", nil), point.zero, "non-numbers")
  eq(P(), point.zero, "no arguments")
  eq(point.zero, P(0, 0), "zero"); eq(point.one, P(1, 1), "one")
end)

case("swizzles", function()
  local p = P(1, 2)
  eq(p.yx, P(2, 1), "yx"); eq(p.xy, p, "xy")
  eq(p.xx, P(1, 1), "xx"); eq(p.yy, P(2, 2), "yy")
  eq(p[""], point.zero, "empty key")
end)

case("bad keys are index errors", function()
  for _, key in ipairs({ "z", "xz", "zx", "xyx", "X", 0, 3, 0.5, 2.5, -1, true }) do
    raises("attempt to index local 'p' (a point value)", function()
      local p = P(1, 2)
      return p[key]
    end)
  end
  raises("attempt to index local 'p' (a point value)", function()
    local p = P(1, 2)
    return p[0 / 0]
  end)
  raises("attempt to index a point value", function() return P(1, 2).z end)
  raises("attempt to index local 'p' (a point value)", function()
    local p = P(1, 2)
    return p:length()
  end)
end)

case("points cannot be assigned to", function()
  for _, key in ipairs({ "x", 1, "z" }) do
    raises("attempt to index local 'p' (a point value)", function()
      local p = P(1, 2)
      p[key] = 5
    end)
  end
end)

case("arithmetic", function()
  local a, b = P(1, 2), P(3, 4)
  eq(a + b, P(4, 6), "a + b"); eq(b - a, P(2, 2), "b - a")
  eq(a * b, P(3, 8), "a * b")
  eq(a * 2, P(2, 4), "a * 2"); eq(2 * a, P(2, 4), "2 * a")
  eq(b / 2, P(1.5, 2), "b / 2"); eq(-a, P(-1, -2), "-a")
  local c = a
  c = c + point.one
  eq(a, P(1, 2), "a copy is a separate value")
  eq(c, P(2, 3), "the copy changed")
end)

case("division by zero gives infinities", function()
  local q = P(1, -2) / 0
  eq(q.x, math.huge, "x"); eq(q.y, -math.huge, "y")
  local z = P(0, 2) / 0
  if not isnan(z.x) then fail("0/0 gave %s", tostring(z.x)) end
end)

case("results are rounded to floats", function()
  local s = P(1, 0) + P(1e-8, 0)
  eq(s.x, 1, "1 + 1e-8 as float")
end)

case("undefined arithmetic is the usual error", function()
  local cases = {
    function() local p = P(1, 2); return p + 1 end,
    function() local p = P(1, 2); return 1 - p end,
    function() local p = P(1, 2); return p % 2 end,
    function() local p = P(1, 2); return p ^ 2 end,
    function() local p = P(1, 2); return 2 / p end,
    function() local p = P(1, 2); return p / p end,
    function() local p = P(1, 2); return p * "2" end,
  }
  for _, fn in ipairs(cases) do
    raises("attempt to perform arithmetic on local 'p' (a point value)", fn)
  end
  raises("attempt to compare two point values", function() return P(1, 2) < P(3, 4) end)
  raises("attempt to compare two point values", function() return P(1, 2) <= P(3, 4) end)
  raises("attempt to compare point with number", function() return P(1, 2) < 1 end)
  raises("attempt to concatenate local 'p' (a point value)", function()
    local p = P(1, 2)
    return "at " .. p
  end)
end)

case("a metamethod of the point type is used for the other forms", function()
  debug.setmetatable(point.zero, { __add = function(p, n) return p + P(n, n) end })
  local ok, result = pcall(function() return P(1, 2) + 1 end)
  debug.setmetatable(point.zero, nil)
  if not ok then fail("%s", tostring(result)) end
  eq(result, P(2, 3), "p + 1 through __add")
  eq(P(1, 2) + P(1, 1), P(2, 3), "p + q still built in")
end)

case("equality", function()
  local p = P(1, 2)
  eq(p == P(1, 2), true, "equal")
  eq(p == P(1, 3), false, "differs in y"); eq(p == P(0, 2), false, "differs in x")
  eq(p ~= P(1, 3), true, "~=")
  eq(rawequal(p, P(1, 2)), true, "rawequal"); eq(rawequal(p, P(2, 1)), false, "rawequal differs")
  eq(P(1, 0) == 1, false, "point vs number"); eq(p == "(1, 2)", false, "point vs string")
  eq(rawequal(P(0, 0), 0), false, "rawequal point vs number")
  eq(P(-0, 0) == point.zero, true, "-0 equals 0")
  local n = P(0 / 0, 0)
  eq(n == n, false, "NaN point")
end)

case("points as table keys", function()
  local t = {}
  t[P(1, 2)] = "a"
  eq(t[P(1, 2)], "a", "found by value"); eq(t[P(1, 3)], nil, "other y")
  eq(rawget(t, P(1, 2)), "a", "rawget")
  t[P(-0, 5)] = "z"
  eq(t[P(0, 5)], "z", "-0 and 0 are one key")
  for i = 1, 500 do t[P(7, i)] = i end   -- one x, many y: one hash chain
  for i = 1, 500 do eq(t[P(7, i)], i, "key (7, " .. i .. ")") end
  local count = 0
  for k, v in pairs(t) do
    eq(type(k), "point", "key type"); count = count + 1
  end
  eq(count, 502, "pairs")
  t[P(7, 1)] = nil
  eq(t[P(7, 1)], nil, "removed")
  raises("table index is NaN", function() t[P(0 / 0, 1)] = true end)
  raises("table index is NaN", function() t[P(1, 0 / 0)] = true end)
end)

case("points are never collected", function()
  local weak = setmetatable({}, { __mode = "k" })
  weak[P(1, 2)] = true
  local list = { P(3, 4) }
  collectgarbage()
  eq(weak[P(1, 2)], true, "weak key kept"); eq(list[1], P(3, 4), "array value")
  collectgarbage("stop")
  local before = collectgarbage("count")
  local p, step = point.zero, P(0.5, 0.25)
  for _ = 1, 10000 do p = (p + step) * 0.5 - step.yx end
  local after = collectgarbage("count")
  collectgarbage("restart")
  eq(after, before, "memory in use after 10000 point operations")
end)

case("tostring", function()
  eq(tostring(P(1, 2)), "(1.000000, 2.000000)", "tostring")
  eq(tostring(P(-0.5, 1e6)), "(-0.500000, 1000000.000000)", "negative and large")
  eq(tostring(P(1, -1) / 0), "(inf, -inf)", "infinities")
  local max = 3.4028234663852886e38   -- the largest float
  eq(tostring(P(max, -max)), "(340282346638528859811704183484516925440.000000, "
    .. "-340282346638528859811704183484516925440.000000)", "widest text")
  eq(tostring(gcvec.new(1, 2)), "point(1.000000, 2.000000)", "gcvec")
end)

case("a point is neither a string nor a number", function()
  eq(tonumber(P(1, 2)), nil, "tonumber")
  raises("bad argument #1 to 'len' (string expected, got point -- did you use '.' instead of ':'?)",
    function() return string.len(P(1, 2)) end)
  raises("bad argument #1 to 'floor' (number expected, got point -- did you use '.' instead of ':'?)",
    function() return math.floor(P(1, 2)) end)
end)

case("library point", function()
  eq(package.loaded.point, point, "loaded"); eq(package.loaded.gcvec, gcvec, "loaded")
  local a, b = P(1, 0), P(0, 1)
  eq(point.cross(a, b), P(1, 0), "cross is a point")
  eq(point.cross(P(2, 3), P(5, 7)), P(2 * 7 - 3 * 5, 0), "cross")
  eq(point.dot(P(1, 2), P(3, 4)), 11, "dot")
  eq(point.length(P(3, 4)), 5, "length"); eq(point.lengthSquared(P(3, 4)), 25, "lengthSquared")
  local l = point.length(P(1, 1))
  if l == math.sqrt(2) then fail("length not rounded to a float") end
  near(l, math.sqrt(2), "length of (1, 1)")
  local n = point.normalize(P(3, 4))
  near(n.x, 0.6, "normalize x"); near(n.y, 0.8, "normalize y")
  local z = point.normalize(point.zero)
  if not (isnan(z.x) and isnan(z.y)) then fail("normalize zero gave %s", tostring(z)) end
  near(point.angleTo(P(1, 1), P(1, 3)), math.pi / 2, "angleTo up")
  near(point.angleTo(P(1, 1), P(0, 1)), math.pi, "angleTo left")
  eq(point.distanceTo(P(1, 1), P(4, 5)), 5, "distanceTo")
  eq(point.distSquared(P(1, 1), P(4, 5)), 25, "distSquared")
end)

case("library point checks its arguments", function()
  raises("bad argument #1 to 'dot' (point expected, got number -- did you use '.' instead of ':'?)",
    function() return point.dot(1, P(1, 1)) end)
  raises("bad argument #2 to 'distanceTo' (point expected, got userdata -- did you use '.' instead of ':'?)",
    function() return point.distanceTo(P(1, 1), gcvec.new(1, 1)) end)
  raises("bad argument #1 to 'length' (point expected, got no value", function() return point.length() end)
end)

case("missing methods", function()
  raises("attempt to call missing or unknown method 'nosuch' (a nil value)", function()
    local t = {}
    t:nosuch()
  end)
  raises("attempt to call missing or unknown method 'value' (a number value)", function()
    local t = { value = 3 }
    t:value()
  end)
  raises("attempt to call local 'f' (a nil value)", function()
    local f
    f()
  end)
  raises("attempt to call global 'nosuchfunction' (a nil value)", function() nosuchfunction() end)
  raises("attempt to call field 'nosuch' (a nil value)", function() point.nosuch() end)
end)

case("gcvec values", function()
  local v = gcvec.new(1, 2)
  eq(type(v), "userdata", "type")
  eq(v[1], 1, "v[1]"); eq(v[2], 2, "v[2]")
  v[1] = 5
  eq(v[1], 5, "v[1] assigned")
  eq(gcvec.new("3", {})[1], 3, "new converts")
  eq(gcvec.zero[1] + gcvec.zero[2], 0, "zero"); eq(gcvec.one[1] * gcvec.one[2], 1, "one")
end)

case("gcvec indexing errors", function()
  local v = gcvec.new(1, 2)
  raises("index out of range", function() return v[3] end)
  raises("index out of range", function() return v[0] end)
  raises("index out of range", function() v[3] = 1 end)
  raises("number expected, got string", function() return v.x end)
  raises("number expected, got string", function() return v:length() end)
  raises("number expected, got string", function() v[1] = "a" end)
end)

case("gcvec arithmetic", function()
  local a, b = gcvec.new(1, 2), gcvec.new(3, 4)
  local function same(v, x, y, what) eq(v[1], x, what .. " x"); eq(v[2], y, what .. " y") end
  same(a + b, 4, 6, "a + b"); same(b - a, 2, 2, "b - a")
  same(a * b, 3, 8, "a * b"); same(a * 2, 2, 4, "a * 2")
  same(b / 2, 1.5, 2, "b / 2"); same(-a, -1, -2, "-a")
  raises("division by zero", function() return a / 0 end)
  raises("gcvec.vec expected, got number", function() return 2 * a end)
  raises("gcvec.vec expected, got point", function() return a + P(1, 1) end)
end)

case("library gcvec", function()
  local a, b = gcvec.new(1, 0), gcvec.new(0, 1)
  eq(gcvec.cross(a, b), 1, "cross is a number")
  eq(gcvec.dot(gcvec.new(1, 2), gcvec.new(3, 4)), 11, "dot")
  eq(gcvec.length(gcvec.new(3, 4)), 5, "length")
  eq(gcvec.lengthSquared(gcvec.new(3, 4)), 25, "lengthSquared")
  local n = gcvec.normalize(gcvec.new(3, 4))
  eq(type(n), "userdata", "normalize gives a vec")
  near(n[1], 0.6, "normalize x"); near(n[2], 0.8, "normalize y")
  near(gcvec.angleTo(gcvec.new(1, 1), gcvec.new(1, 3)), math.pi / 2, "angleTo")
  eq(gcvec.distanceTo(gcvec.new(1, 1), gcvec.new(4, 5)), 5, "distanceTo")
  eq(gcvec.distSquared(gcvec.new(1, 1), gcvec.new(4, 5)), 25, "distSquared")
  raises("bad argument #1 to 'dot' (gcvec.vec expected, got point -- did you use '.' instead of ':'?)",
    function() return gcvec.dot(P(1, 1), a) end)
end)

return cases
