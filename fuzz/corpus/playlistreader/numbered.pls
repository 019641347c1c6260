[playlist]
NumberOfEntries=3
File2=b.mp3
Title2=B
Length2=180
File1=/music/a.mp3
File3=http://x/y
Version=2
