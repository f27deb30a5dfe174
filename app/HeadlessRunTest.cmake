# Runs the game headless a few times and checks what it prints and how it exits.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_game out_var code_var)
  execute_process(COMMAND ${GAME} --scene Scenes/Demo ${ARGN} --data-dir ${WORK}/data
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
  set(${code_var} ${code} PARENT_SCOPE)
endfunction()

function(last_hash text out_var)
  string(STRIP "${text}" text)
  string(REGEX MATCH "[^\n]*$" last "${text}")
  if(NOT last MATCHES "^state_hash=[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
    message(FATAL_ERROR "the last line is not a state hash: '${last}'")
  endif()
  set(${out_var} ${last} PARENT_SCOPE)
endfunction()

run_game(a code --headless --frames 300 --seed 7)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "headless run failed (${code}): ${a}")
endif()
last_hash("${a}" hash_a)
run_game(b code --headless --frames 300 --seed 7)
last_hash("${b}" hash_b)
run_game(c code --headless --frames 300 --seed 8)
last_hash("${c}" hash_c)
if(NOT hash_a STREQUAL hash_b)
  message(FATAL_ERROR "the same seed gave ${hash_a} and ${hash_b}")
endif()
if(hash_a STREQUAL hash_c)
  message(FATAL_ERROR "seeds 7 and 8 gave the same ${hash_a}")
endif()

# A recorded run replays to the same state.
run_game(rec code --headless --frames 120 --fps 50 --record ${WORK}/run.input)
last_hash("${rec}" hash_rec)
run_game(rep code --headless --replay ${WORK}/run.input)
last_hash("${rep}" hash_rep)
if(NOT hash_rec STREQUAL hash_rep)
  message(FATAL_ERROR "the replay gave ${hash_rep}, the recorded run ${hash_rec}")
endif()

# Scripted input steers the ball: the state differs from a run without it, and recording the scripted run
# and replaying the record comes back to the same state.
file(WRITE ${WORK}/steer.input "input 1\nframe 10 pointer down 100 500\nat 0.5 pointer move 650 500\nframe 60 pointer up 650 500\n")
run_game(plain code --headless --frames 90)
last_hash("${plain}" hash_plain)
run_game(steered code --headless --frames 90 --replay ${WORK}/steer.input --record ${WORK}/steered.input)
last_hash("${steered}" hash_steered)
if(hash_steered STREQUAL hash_plain)
  message(FATAL_ERROR "scripted input changed nothing: ${hash_plain}")
endif()
run_game(again code --headless --frames 90 --replay ${WORK}/steered.input)
last_hash("${again}" hash_again)
if(NOT hash_again STREQUAL hash_steered)
  message(FATAL_ERROR "replaying the record gave ${hash_again}, the scripted run ${hash_steered}")
endif()

run_game(help code --help)
foreach(flag --headless --scene --frames --fps --seed --data-dir --record --replay --dev-keys)
  if(NOT help MATCHES "${flag}")
    message(FATAL_ERROR "--help does not list ${flag}")
  endif()
endforeach()

# A usage error is its one line and a pointer to --help, not the whole help.
run_game(bad code --headless --no-such-flag)
if(NOT code EQUAL 2)
  message(FATAL_ERROR "an unknown flag exited with ${code}, not 2")
endif()
if(NOT bad MATCHES "--no-such-flag" OR NOT bad MATCHES "--help" OR bad MATCHES "--seed")
  message(FATAL_ERROR "an unknown flag printed: ${bad}")
endif()

# A headless run draws nothing, so it cannot take a screenshot: it says so instead of exiting quietly.
run_game(shot code --headless --frames 10 --screenshot ${WORK}/shot.png --at 0.05)
if(NOT code EQUAL 2 OR NOT shot MATCHES "--screenshot" OR EXISTS ${WORK}/shot.png)
  message(FATAL_ERROR "a headless screenshot exited with ${code}: ${shot}")
endif()
# Drawn offscreen, the same flags reach the window loop: the shot is written, and the run stops there.
run_game(drawn code --demo --frames 600 --screenshot ${WORK}/drawn.png --at 0.1 --exit-after-screenshot)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/drawn.png OR NOT drawn MATCHES "frames=6 ")
  message(FATAL_ERROR "an offscreen screenshot exited with ${code}: ${drawn}")
endif()
# In a window (offscreen, the demo) the scene loads while the window opens: its failure is told the same way.
foreach(mode --headless --demo)
  run_game(missing code ${mode} --scene Scenes/NoSuchScene)
  if(NOT code EQUAL 1 OR NOT missing MATCHES "jellylanes: no resource \"Scenes/NoSuchScene\"")
    message(FATAL_ERROR "a missing scene (${mode}) exited with ${code}: ${missing}")
  endif()
endforeach()

# Run lengths at the top of the range would never end (or overflow the frame budget): refused at once.
foreach(flags "--frames;18446744073709551615" "--levels;18446744073709551615" "--frames;24000001")
  run_game(long code --headless ${flags})
  list(GET flags 0 flag)
  if(NOT code EQUAL 2 OR NOT long MATCHES "${flag} takes at most")
    message(FATAL_ERROR "${flags} exited with ${code}: ${long}")
  endif()
endforeach()
file(WRITE ${WORK}/far.input "input 1\nframe 1000000000000 key down A\n")
run_game(far code --headless --replay ${WORK}/far.input)
if(NOT code EQUAL 1 OR NOT far MATCHES "far.input:2: the frame must be a whole number from 1 to 24000000")
  message(FATAL_ERROR "a replay far in the future exited with ${code}: ${far}")
endif()

# Output that cannot be written is an error, not a quiet exit with the file empty.
if(EXISTS /dev/full)
  foreach(flag --record --trace)
    run_game(full code --headless --scene Scenes/Main --autoplay perfect --frames 300 ${flag} /dev/full)
    if(NOT code EQUAL 1 OR NOT full MATCHES "/dev/full.*could not be written")
      message(FATAL_ERROR "${flag} /dev/full exited with ${code}: ${full}")
    endif()
  endforeach()
endif()

# The demo writes into a fresh folder of its own: a link or a folder another user planted in the shared
# temporary folder under the old fixed names is neither followed nor in the way.
set(shared ${WORK}/shared-tmp)
file(MAKE_DIRECTORY ${shared}/jellylanes-demo-data)
file(WRITE ${shared}/victim "the player's own file\n")
file(CREATE_LINK ${shared}/victim ${shared}/jellylanes-demo.png SYMBOLIC)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${shared} ${GAME} --demo --frames 5
                OUTPUT_VARIABLE demo ERROR_VARIABLE demo_err RESULT_VARIABLE code)
file(READ ${shared}/victim victim)
if(NOT code EQUAL 0 OR NOT demo MATCHES "goes to ${shared}/jellylanes-demo-[^/]+/jellylanes-demo.png"
   OR NOT victim STREQUAL "the player's own file\n" OR NOT IS_DIRECTORY ${shared}/jellylanes-demo-data)
  message(FATAL_ERROR "the demo exited with ${code}: ${demo}${demo_err}; the linked file holds: ${victim}")
endif()

# A window nobody could see keeps no place: a run offscreen leaves the player's next window as it was.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
                        ${GAME} --mute --frames 3 --data-dir ${WORK}/offscreen-data
                OUTPUT_VARIABLE offscreen ERROR_VARIABLE offscreen_err RESULT_VARIABLE code)
set(settings "")
if(EXISTS ${WORK}/offscreen-data/settings.kv)
  file(READ ${WORK}/offscreen-data/settings.kv settings HEX)  # binary: the text would stop at a zero byte
endif()
if(NOT code EQUAL 0 OR settings MATCHES "77696e646f775f")  # "window_"
  message(FATAL_ERROR "an offscreen run exited with ${code} (${offscreen}${offscreen_err}) and saved: ${settings}")
endif()

# The showcase starts on one of its four characters; any other number is refused by name, never cast out of
# range into an index. In a window too, where the scene loads on a thread of its own while the window opens.
foreach(mode --headless --mute)
  foreach(first 1e30 1.5)
    file(WRITE ${WORK}/assets/Scenes/Showcase.json
         "{\"objects\": [{\"name\": \"Stage\", \"components\": [{\"type\": \"CharacterShowcase\", \"first\": ${first}}]}]}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env JL_ASSETS=${WORK}/assets SDL_VIDEODRIVER=offscreen
                            SDL_AUDIODRIVER=dummy
                            ${GAME} ${mode} --scene Scenes/Showcase --frames 5 --data-dir ${WORK}/data
                    OUTPUT_VARIABLE shown ERROR_VARIABLE shown_err RESULT_VARIABLE code)
    if(NOT code EQUAL 1 OR NOT shown_err MATCHES
       "^jellylanes: [^\n]*/Scenes/Showcase.json:1:[0-9]+: component \"CharacterShowcase\" on object \"Stage\": CharacterShowcase \"first\" must be a whole number from 0 to 3")
      message(FATAL_ERROR "a showcase (${mode}) starting on character ${first} exited with ${code}: ${shown}${shown_err}")
    endif()
  endforeach()
endforeach()
